#pragma once

// The script handlers a page binds to the events of automation objects, through
// <script for="X" event="Name(a, b)"> and X.attachEvent("Name", fn). The first binding to an
// object connects one sink to its event interface: the object's class information names the
// events, and its first connection point that is not for property-change notices takes the
// sink. A raised event calls the event's handlers in the order they were bound, each with the
// event's arguments (by-reference ones as their values: texts reach script as strings); a
// handler that throws is reported and the object sees a normal return. The handlers themselves
// live in the script heap. Destroying the bindings disconnects every sink. UI thread only.

#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/type_info.h"

#include <duktape.h>

#include <map>
#include <span>
#include <string>
#include <string_view>

namespace tuvi::browser {

class Page;
class ScriptEventSink;

class EventBindings {
public:
    explicit EventBindings(Page& page);
    ~EventBindings();
    EventBindings(const EventBindings&) = delete;
    EventBindings& operator=(const EventBindings&) = delete;

    // Binds the function at `handler` to the event `name` (any case) of `object`. Throws
    // tuvi::base::Error saying why when the object raises no such event or takes no sink.
    void attach(com::IDispatch& object, std::u16string_view name, duk_idx_t handler);
    // Unbinds it; false when it was not bound.
    bool detach(com::IDispatch& object, std::u16string_view name, duk_idx_t handler);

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

    Connection& connection_of(com::IDispatch& object);
    Connection connect(com::IDispatch& object);
    // Pushes the handler list of (key, id), creating an empty one when asked to.
    bool push_handlers(int key, com::DISPID id, bool create);
    // Makes the list on the stack top (popped) the handler list of (key, id), which exists.
    void store_handlers(int key, com::DISPID id);

    Page& m_page;
    std::map<com::IUnknown*, Connection> m_connections; // by the object's identity
    int m_last_key { 0 };
};

}
