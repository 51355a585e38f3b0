#pragma once

// TTuviPlayerEventSenderImpl: the event-sender control as a container and its page see it. It
// owns the form TTuviPlayerEventSender and forwards every member to it: the standard form
// surface, EnabledTimer, TimerInterval, SendEvent and PlayerPort. It raises the standard form
// events and OnTimer to every connected sink, asks and tells its property-change sinks around
// each persisted write, loads EnabledTimer, TimerInterval and PlayerPort from a property bag in
// that order, and declares itself safe for scripting and for initialisation. Made by the
// library's class factory (or directly in tests) on the UI thread, which must have a current
// loop; every call and event stays on that thread.

#include "TuviEventSender/form.h"
#include "TuviEventSender/identities.h"
#include "common/control_object.h"
#include "platform/com/registration.h"

namespace tuvi::sender {

class TTuviPlayerEventSenderImpl final
    : public common::ControlObject<TTuviPlayerEventSenderImpl, ITuviPlayerEventSender, TTuviPlayerEventSender> {
public:
    TTuviPlayerEventSenderImpl();

    static const com::MemberTable<TTuviPlayerEventSenderImpl>& members();
    static const com::InterfaceInfo& event_interface();
    static com::ClassRegistration registration();

    HRESULT get_EnabledTimer(int32_t* value) override;
    HRESULT put_EnabledTimer(int32_t value) override;
    HRESULT get_TimerInterval(int32_t* value) override;
    HRESULT put_TimerInterval(int32_t value) override;
    HRESULT SendEvent(const std::u16string& param1, const std::u16string& param2) override;
    HRESULT get_PlayerPort(int32_t* value) override;
    HRESULT put_PlayerPort(int32_t value) override;

protected:
    const com::PropertyMap& property_map() const override;
    const com::ClassInfo& class_info() const override;
};

}
