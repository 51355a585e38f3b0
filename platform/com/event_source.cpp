#include "platform/com/event_source.h"

namespace tuvi::com {

EventSource::EventSource(IUnknown& owner, const InterfaceInfo& events, size_t sink_limit)
    : ConnectionPoint(owner, events.iid, sink_limit)
    , m_events(events)
{
}

void EventSource::raise(DISPID id, std::span<const Variant> args)
{
    ComPtr<IUnknown> owner = keep_owner_alive();
    for (const Connection& connection : connections()) {
        if (is_connected(connection.cookie))
            connection.sink->Invoke(id, InvokeKind::method, args, nullptr, nullptr);
    }
}

}
