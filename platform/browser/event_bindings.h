#pragma once

// The script handlers a page binds to the events of automation objects, through
// <script for="X" event="Name(a, b)"> and X.attachEvent("Name", fn). The first binding to an
// object connects one sink to its event interface: the object's class information names the
// events, and its first connection point that is not for property-change notices takes the
// sink. A raised event calls the event's handlers in the order they were bound, each with the
// event's arguments (by-reference ones as their values: texts reach script as strings); a
// handler that throws is reported and the object sees a normal return. The handlers are held
// from here (script_value.h). Destroying the bindings disconnects every sink. UI thread only.

#include "platform/browser/script/script_heap.h"
#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/type_info.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tuvi::browser {

class Page;
class ScriptEventSink;

class EventBindings final : public ScriptEventBinder {
public:
    explicit EventBindings(Page& page);
    ~EventBindings();
    EventBindings(const EventBindings&) = delete;
    EventBindings& operator=(const EventBindings&) = delete;

    // Binds the function `handler` to the event `name` (any case) of `object`. Throws
    // tuvi::base::Error saying why when the object raises no such event or takes no sink.
    void attach(com::IDispatch& object, std::u16string_view name, const ScriptRef& handler) override;
    // Unbinds it; false when it was not bound.
    bool detach(com::IDispatch& object, std::u16string_view name, const ScriptRef& handler) override;

    // Called by a sink: runs the handlers of event `id` on connection `key`.
    void deliver(int key, com::DISPID id, std::span<const com::Variant> args);

private:
    struct Connection {
        int key { 0 };
        com::ComPtr<com::IUnknown> object; // kept alive while bound: its identity is the map's key
        com::ComPtr<ScriptEventSink> sink;
        com::ComPtr<com::IConnectionPoint> point;
        uint32_t cookie { 0 };
        const com::InterfaceInfo* events { nullptr };
    };

    // A list is replaced, never changed, so that a delivery under way keeps walking the one it
    // began with.
    using Handlers = std::shared_ptr<const std::vector<ScriptRef>>;

    Connection& connection_of(com::IDispatch& object);
    Connection connect(com::IDispatch& object);

    Page& m_page;
    std::map<com::IUnknown*, Connection> m_connections; // by the object's identity
    std::map<std::pair<int, com::DISPID>, Handlers> m_handlers; // by connection key and event
    int m_last_key { 0 };
};

}
