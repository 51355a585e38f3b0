#pragma once

// What the event-sender control's type library declares: the identities of the library, the
// control class and its two interfaces, the ProgID, the DISPIDs of the control's own members and
// event, and its dual interface. Callers that load TuviPlayerEventSenderProj.so hold only this
// header.

#include "platform/com/dispatch.h"

#include <cstdint>
#include <string>

namespace tuvi::sender {

using com::DISPID;
using com::Guid;
using com::guid;
using com::HRESULT;

inline constexpr Guid LIBID_TuviPlayerEventSenderProj = guid("{6AD0598C-E805-4CAF-9D49-C64A6B79B77A}");
inline constexpr Guid CLSID_TuviPlayerEventSender = guid("{E237B2BC-2A76-452E-86C9-031087A44234}");
inline constexpr Guid IID_ITuviPlayerEventSender = guid("{13A67D0F-D321-4726-9BA2-E4BC70402EDE}");
inline constexpr Guid DIID_ITuviPlayerEventSenderEvents = guid("{E2BD3B8E-0D36-4040-A2E9-3F4C6BBAD5AA}");

inline constexpr const char* k_prog_id = "TuviPlayerEventSenderProj.TuviPlayerEventSender";

namespace dispid {
inline constexpr DISPID EnabledTimer = 15;
inline constexpr DISPID TimerInterval = 17;
inline constexpr DISPID SendEvent = 18;
inline constexpr DISPID PlayerPort = 19;
// Event of ITuviPlayerEventSenderEvents, after the standard form events.
inline constexpr DISPID OnTimer = 7;
}

// The control's own members, in the order of the interface's call table. The standard form
// surface comes before them in the interface and is reached through IDispatch.
class ITuviPlayerEventSender : public com::IDispatch {
public:
    static constexpr const Guid& iid = IID_ITuviPlayerEventSender;

    // Non-zero while Timer1 ticks; reads back exactly the value last written.
    virtual HRESULT get_EnabledTimer(int32_t* value) = 0;
    virtual HRESULT put_EnabledTimer(int32_t value) = 0;
    // Milliseconds between ticks; 0 or below stops the ticks and still reads back as written.
    virtual HRESULT get_TimerInterval(int32_t* value) = 0;
    virtual HRESULT put_TimerInterval(int32_t value) = 0;
    // Writes Param1, Param2 and one carriage return, in code page 949, while connected.
    virtual HRESULT SendEvent(const std::u16string& param1, const std::u16string& param2) = 0;
    // The player control's port on localhost (150 until written); writing it connects there.
    virtual HRESULT get_PlayerPort(int32_t* value) = 0;
    virtual HRESULT put_PlayerPort(int32_t value) = 0;
};

}
