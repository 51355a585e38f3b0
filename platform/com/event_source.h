#pragma once

// EventSource: the connection point of a control's event interface (a dispinterface), and how the
// control raises its events. Sinks connect with the event interface's IID or as plain IDispatch.
//
//     EventSource m_events { *unknown(), k_player_events, 5 };   // at most 5 sinks
//     std::array args { Variant::by_ref(code), Variant::by_ref(text) };
//     m_events.raise(16, args);   // a sink may have changed code and text
//
// Owner's thread only; a sink may call back into the control while it is being raised to.

#include "platform/com/connection_point.h"
#include "platform/com/type_info.h"
#include "platform/com/variant.h"

#include <span>

namespace tuvi::com {

extern template class ConnectionPoint<IDispatch>;

class EventSource final : public ConnectionPoint<IDispatch> {
public:
    // `events` describes the event interface and must outlive the source.
    EventSource(IUnknown& owner, const InterfaceInfo& events, size_t sink_limit = no_sink_limit);

    const InterfaceInfo& events() const { return m_events; }

    // Invokes event `id` on every connected sink in turn, in the order they connected. A sink that
    // is unadvised meanwhile (by itself or another) is not called any more; a sink's failure does
    // not keep the others from their call.
    void raise(DISPID id, std::span<const Variant> args = {});

private:
    const InterfaceInfo& m_events;
};

}
