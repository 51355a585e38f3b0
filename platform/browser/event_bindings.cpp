#include "platform/browser/event_bindings.h"

#include "platform/base/text.h"
#include "platform/browser/page.h"
#include "platform/browser/script_variant.h"
#include "platform/browser/utf8_error.h"
#include "platform/com/guard.h"
#include "platform/com/object.h"
#include "platform/com/property_notify.h"

#include <vector>

namespace tuvi::browser {

using namespace tuvi::com;

namespace {

// Who a failure inside the page's event sink is reported as, to the object that raised the event.
const ErrorSource k_sink_source { u"page event sink", IID_IDispatch };

// In the heap's stash: { connection key: { DISPID: [handler, ...] } }.
constexpr const char* k_handlers_key = DUK_HIDDEN_SYMBOL("eventHandlers");

// Leaves object[key] on the stack, making it a new object (or array) first when asked to.
bool push_child(duk_context* context, duk_idx_t object, duk_uarridx_t key, bool create, bool array)
{
    object = duk_normalize_index(context, object);
    if (duk_get_prop_index(context, object, key))
        return true;
    duk_pop(context);
    if (!create)
        return false;
    if (array)
        duk_push_array(context);
    else
        duk_push_bare_object(context);
    duk_dup(context, -1);
    duk_put_prop_index(context, object, key);
    return true;
}

// Pushes a copy of the list at `list` without the first function that is `handler`; false when
// there was none.
bool push_list_without(duk_context* context, duk_idx_t list, duk_idx_t handler)
{
    duk_push_array(context);
    duk_uarridx_t kept = 0;
    bool removed = false;
    for (duk_uarridx_t i = 0; i < duk_get_length(context, list); ++i) {
        duk_get_prop_index(context, list, i);
        if (!removed && duk_strict_equals(context, -1, handler)) {
            removed = true;
            duk_pop(context);
        } else {
            duk_put_prop_index(context, -2, kept++);
        }
    }
    return removed;
}

}

// The sink a page connects to an object's event interface: the object calls it on the UI thread
// and it hands every event to its bindings, until they disconnect it.
class ScriptEventSink final : public Object<IDispatch> {
public:
    ScriptEventSink(EventBindings& bindings, int key, const InterfaceInfo& events)
        : m_bindings(&bindings)
        , m_key(key)
        , m_events(events)
    {
    }

    void disconnect() { m_bindings = nullptr; }

    HRESULT GetIDsOfNames(std::u16string_view name, DISPID& id) override
    {
        const MemberInfo* event = m_events.find(name);
        id = event ? event->id : DISPID_UNKNOWN;
        return event ? S_OK : DISP_E_UNKNOWNNAME;
    }

    HRESULT Invoke(DISPID id, InvokeKind, std::span<const Variant> args, Variant*, ExceptionInfo* exception) override
    {
        return guarded(
            k_sink_source,
            [&] {
                if (m_bindings)
                    m_bindings->deliver(m_key, id, args);
            },
            exception);
    }

    HRESULT GetTypeInfo(const InterfaceInfo*& info) override
    {
        info = &m_events;
        return S_OK;
    }

private:
    EventBindings* m_bindings { nullptr };
    int m_key { 0 };
    const InterfaceInfo& m_events;
};

EventBindings::EventBindings(Page& page)
    : m_page(page)
{
}

EventBindings::~EventBindings()
{
    for (auto& [identity, connection] : m_connections) {
        connection.sink->disconnect();
        connection.point->Unadvise(connection.cookie);
    }
}

void EventBindings::attach(IDispatch& object, std::u16string_view name, duk_idx_t handler)
{
    duk_context* context = m_page.heap().context();
    handler = duk_normalize_index(context, handler);
    Connection& connection = connection_of(object);
    const MemberInfo* event = connection.events->find(name);
    if (!event)
        throw utf8_error(base::utf16_to_utf8(connection.events->name) + " has no event named "
            + base::utf16_to_utf8(name) + ".");
    push_handlers(connection.key, event->id, true);
    duk_dup(context, handler);
    duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(duk_get_length(context, -2)));
    duk_pop(context);
}

bool EventBindings::detach(IDispatch& object, std::u16string_view name, duk_idx_t handler)
{
    duk_context* context = m_page.heap().context();
    handler = duk_normalize_index(context, handler);
    ComPtr<IUnknown> identity = ComPtr<IDispatch>(&object).query<IUnknown>();
    auto found = m_connections.find(identity.get());
    if (found == m_connections.end())
        return false;
    const MemberInfo* event = found->second.events->find(name);
    if (!event || !push_handlers(found->second.key, event->id, false))
        return false;
    // A new list without the handler: a delivery under way keeps walking the old one.
    bool removed = push_list_without(context, duk_get_top_index(context), handler);
    if (removed)
        store_handlers(found->second.key, event->id);
    else
        duk_pop(context);
    duk_pop(context);
    return removed;
}

void EventBindings::deliver(int key, DISPID id, std::span<const Variant> args)
{
    duk_context* context = m_page.heap().context();
    duk_idx_t top = duk_get_top(context);
    if (push_handlers(key, id, false)) {
        duk_size_t count = duk_get_length(context, top);
        for (duk_uarridx_t i = 0; i < count; ++i) {
            duk_get_prop_index(context, top, i);
            for (const Variant& arg : args)
                push_variant(context, arg);
            m_page.call(static_cast<int>(args.size()), m_page.name(), 0);
        }
    }
    duk_set_top(context, top);
}

EventBindings::Connection& EventBindings::connection_of(IDispatch& object)
{
    ComPtr<IUnknown> identity = ComPtr<IDispatch>(&object).query<IUnknown>();
    auto found = m_connections.find(identity.get());
    if (found != m_connections.end())
        return found->second;
    return m_connections.emplace(identity.get(), connect(object)).first->second;
}

EventBindings::Connection EventBindings::connect(IDispatch& object)
{
    ComPtr<IDispatch> holder(&object);
    const ClassInfo* info = nullptr;
    ComPtr<IProvideClassInfo> class_info = holder.query<IProvideClassInfo>();
    if (!class_info || FAILED(class_info->GetClassInfo(info)) || !info->events)
        throw utf8_error("The object does not describe any events it raises.");
    ComPtr<IConnectionPointContainer> container = holder.query<IConnectionPointContainer>();
    std::vector<ComPtr<IConnectionPoint>> points;
    if (!container || FAILED(container->EnumConnectionPoints(points)))
        throw utf8_error("The object takes no event sinks.");
    for (const ComPtr<IConnectionPoint>& point : points) {
        Guid iid;
        if (FAILED(point->GetConnectionInterface(iid)) || iid == IID_IPropertyNotifySink)
            continue;
        Connection connection { ++m_last_key, holder.query<IUnknown>(), {}, point, 0, info->events };
        connection.sink = make<ScriptEventSink>(*this, connection.key, *info->events);
        HRESULT result = point->Advise(connection.sink.get(), connection.cookie);
        if (FAILED(result))
            throw utf8_error(base::utf16_to_utf8(info->events->name) + " refused the page's event sink ("
                + hresult_text(result) + (result == CONNECT_E_ADVISELIMIT ? ": it takes no more sinks)." : ")."));
        return connection;
    }
    throw utf8_error("The object has no connection point for its events.");
}

void EventBindings::store_handlers(int key, DISPID id)
{
    duk_context* context = m_page.heap().context();
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, k_handlers_key);
    duk_get_prop_index(context, -1, static_cast<duk_uarridx_t>(key));
    duk_dup(context, -4);
    duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(id));
    duk_pop_n(context, 4);
}

bool EventBindings::push_handlers(int key, DISPID id, bool create)
{
    duk_context* context = m_page.heap().context();
    duk_idx_t top = duk_get_top(context);
    duk_push_global_stash(context);
    bool found = duk_get_prop_string(context, -1, k_handlers_key);
    if (!found && create) {
        duk_pop(context);
        duk_push_bare_object(context);
        duk_dup(context, -1);
        duk_put_prop_string(context, -3, k_handlers_key);
        found = true;
    }
    found = found && push_child(context, -1, static_cast<duk_uarridx_t>(key), create, false)
        && push_child(context, -1, static_cast<duk_uarridx_t>(id), create, true);
    if (!found) {
        duk_set_top(context, top);
        return false;
    }
    duk_replace(context, top);
    duk_set_top(context, top + 1);
    return true;
}

}
