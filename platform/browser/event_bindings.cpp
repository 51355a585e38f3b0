/*
 * Binds script handlers to an automation object's events and runs them when the object raises one.
 * attach finds or makes one Connection per object identity, advising a ScriptEventSink on it;
 * handlers sit in a map keyed by that connection's key and the event's DISPID. The sink calls
 * deliver, which walks the handler list it began with and calls each handler through the page.
 */
#include "platform/browser/event_bindings.h"

#include "platform/base/text.h"
#include "platform/browser/page.h"
#include "platform/browser/script/script_variant.h"
#include "platform/base/error.h"
#include "platform/com/guard.h"
#include "platform/com/object.h"
#include "platform/com/property_notify.h"

#include <algorithm>
#include <vector>

namespace tuvi::browser {

using namespace tuvi::com;

namespace {

// Who a failure inside the page's event sink is reported as, to the object that raised the event.
const ErrorSource k_sink_source { u"page event sink", IID_IDispatch };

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

    // Cleared by the bindings' destructor before it unadvises, so an event the object raises late
    // cannot reach destroyed bindings.
    void disconnect() { m_bindings = nullptr; }

    HRESULT GetIDsOfNames(std::u16string_view name, DISPID& id) override
    {
        const MemberInfo* event = m_events.find(name);
        id = event ? event->id : DISPID_UNKNOWN;
        return event ? S_OK : DISP_E_UNKNOWNNAME;
    }

    // Once disconnected the sink does nothing for a call; otherwise the delivery runs inside
    // guarded, which is given k_sink_source and the caller's exception info.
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
    // Each sink is disconnected before Unadvise, so nothing it receives from then on reaches these
    // bindings.
    for (auto& [identity, connection] : m_connections) {
        connection.sink->disconnect();
        connection.point->Unadvise(connection.cookie);
    }
}

void EventBindings::attach(IDispatch& object, std::u16string_view name, const ScriptRef& handler)
{
    // Connects the object on its first binding; when it takes no sink this throws before any
    // handler is stored.
    Connection& connection = connection_of(object);
    const MemberInfo* event = connection.events->find(name);
    if (!event)
        throw base::Error(base::utf16_to_utf8(connection.events->name) + " has no event named "
            + base::utf16_to_utf8(name) + ".");
    // operator[] makes an empty entry the first time. The list is copied with the handler
    // appended, not changed in place, so a delivery under way is not disturbed; binding one
    // handler twice stores it twice.
    Handlers& handlers = m_handlers[{ connection.key, event->id }];
    auto more = handlers ? std::make_shared<std::vector<ScriptRef>>(*handlers) : std::make_shared<std::vector<ScriptRef>>();
    more->push_back(handler);
    handlers = std::move(more);
}

bool EventBindings::detach(IDispatch& object, std::u16string_view name, const ScriptRef& handler)
{
    // Looks up by IUnknown identity, as connection_of does, so another interface pointer to the
    // same object finds its connection.
    ComPtr<IUnknown> identity = ComPtr<IDispatch>(&object).query<IUnknown>();
    auto found = m_connections.find(identity.get());
    if (found == m_connections.end())
        return false;
    const MemberInfo* event = found->second.events->find(name);
    auto list = event ? m_handlers.find({ found->second.key, event->id }) : m_handlers.end();
    if (list == m_handlers.end())
        return false;
    const std::vector<ScriptRef>& handlers = *list->second;
    // Only the first handler the script heap calls the same is removed, so one bound twice needs
    // two detaches. An emptied list stays in the map.
    auto first = std::find_if(handlers.begin(), handlers.end(),
        [&](const ScriptRef& bound) { return m_page.heap().same(bound, handler); });
    if (first == handlers.end())
        return false;
    auto fewer = std::make_shared<std::vector<ScriptRef>>(handlers.begin(), first);
    fewer->insert(fewer->end(), std::next(first), handlers.end());
    list->second = std::move(fewer);
    return true;
}

void EventBindings::deliver(int key, DISPID id, std::span<const Variant> args)
{
    auto found = m_handlers.find({ key, id });
    if (found == m_handlers.end())
        return;
    // Keeps its own reference, so a handler attaching or detaching during the loop replaces the
    // map's list without changing this walk.
    Handlers handlers = found->second;
    for (const ScriptRef& handler : *handlers)
        m_page.call(handler, args, m_page.name(), 0);
}

EventBindings::Connection& EventBindings::connection_of(IDispatch& object)
{
    ComPtr<IUnknown> identity = ComPtr<IDispatch>(&object).query<IUnknown>();
    auto found = m_connections.find(identity.get());
    if (found != m_connections.end())
        return found->second;
    // connect throws before anything is inserted, so an object that fails leaves no connection
    // behind.
    return m_connections.emplace(identity.get(), connect(object)).first->second;
}

EventBindings::Connection EventBindings::connect(IDispatch& object)
{
    ComPtr<IDispatch> holder(&object);
    const ClassInfo* info = nullptr;
    ComPtr<IProvideClassInfo> class_info = holder.query<IProvideClassInfo>();
    if (!class_info || FAILED(class_info->GetClassInfo(info)) || !info->events)
        throw base::Error("The object does not describe any events it raises.");
    ComPtr<IConnectionPointContainer> container = holder.query<IConnectionPointContainer>();
    std::vector<ComPtr<IConnectionPoint>> points;
    if (!container || FAILED(container->EnumConnectionPoints(points)))
        throw base::Error("The object takes no event sinks.");
    // Only the first point whose interface can be read and is not for property-change notices gets
    // a sink.
    for (const ComPtr<IConnectionPoint>& point : points) {
        Guid iid;
        if (FAILED(point->GetConnectionInterface(iid)) || iid == IID_IPropertyNotifySink)
            continue;
        // Keys start at 1 and grow with each connection, so handler entries of different objects
        // never share a key.
        Connection connection { ++m_last_key, holder.query<IUnknown>(), {}, point, 0, info->events };
        connection.sink = make<ScriptEventSink>(*this, connection.key, *info->events);
        HRESULT result = point->Advise(connection.sink.get(), connection.cookie);
        if (FAILED(result))
            throw base::Error(base::utf16_to_utf8(info->events->name) + " refused the page's event sink ("
                + hresult_text(result) + (result == CONNECT_E_ADVISELIMIT ? ": it takes no more sinks)." : ")."));
        return connection;
    }
    throw base::Error("The object has no connection point for its events.");
}

}
