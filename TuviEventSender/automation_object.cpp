#include "TuviEventSender/automation_object.h"

#include "common/control_registration.h"
#include "platform/base/text.h"
#include "platform/com/class_factory.h"

namespace tuvi::sender {

using namespace tuvi::com;

TTuviPlayerEventSenderImpl::TTuviPlayerEventSenderImpl()
    : ControlObject(no_sink_limit)
{
    form().on_timer = [this] { events().raise(dispid::OnTimer); };
}

const MemberTable<TTuviPlayerEventSenderImpl>& TTuviPlayerEventSenderImpl::members()
{
    static const MemberTable<TTuviPlayerEventSenderImpl> table = [] {
        MemberTable<TTuviPlayerEventSenderImpl> t("ITuviPlayerEventSender", IID_ITuviPlayerEventSender);
        common::FormSurface::add_members(t);
        t.property("EnabledTimer", dispid::EnabledTimer, &TTuviPlayerEventSenderImpl::get_EnabledTimer,
            &TTuviPlayerEventSenderImpl::put_EnabledTimer);
        t.property("TimerInterval", dispid::TimerInterval, &TTuviPlayerEventSenderImpl::get_TimerInterval,
            &TTuviPlayerEventSenderImpl::put_TimerInterval);
        t.method("SendEvent", dispid::SendEvent, &TTuviPlayerEventSenderImpl::SendEvent, { "Param1", "Param2" });
        t.property("PlayerPort", dispid::PlayerPort, &TTuviPlayerEventSenderImpl::get_PlayerPort,
            &TTuviPlayerEventSenderImpl::put_PlayerPort);
        // Failures are reported under the control's CLSID and its dual interface.
        t.set_error_source(CLSID_TuviPlayerEventSender.to_u16string());
        return t;
    }();
    return table;
}

const InterfaceInfo& TTuviPlayerEventSenderImpl::event_interface()
{
    static const InterfaceInfo info = common::form_event_interface(u"ITuviPlayerEventSenderEvents",
        DIID_ITuviPlayerEventSenderEvents, { describe_method<>("OnTimer", dispid::OnTimer) });
    return info;
}

ClassRegistration TTuviPlayerEventSenderImpl::registration()
{
    return common::control_registration(CLSID_TuviPlayerEventSender, k_prog_id, "TuviPlayerEventSender Control",
        TypeLibrary { LIBID_TuviPlayerEventSenderProj, "1.0", "TuviPlayerEventSender" },
        creator<TTuviPlayerEventSenderImpl>());
}

HRESULT TTuviPlayerEventSenderImpl::get_EnabledTimer(int32_t* value) { return read(value, form().EnabledTimer()); }

HRESULT TTuviPlayerEventSenderImpl::put_EnabledTimer(int32_t value)
{
    return write(dispid::EnabledTimer, [&] { form().SetEnabledTimer(value); });
}

HRESULT TTuviPlayerEventSenderImpl::get_TimerInterval(int32_t* value) { return read(value, form().TimerInterval()); }

HRESULT TTuviPlayerEventSenderImpl::put_TimerInterval(int32_t value)
{
    return write(dispid::TimerInterval, [&] { form().SetTimerInterval(value); });
}

HRESULT TTuviPlayerEventSenderImpl::SendEvent(const std::u16string& param1, const std::u16string& param2)
{
    return guard([&] { form().SendEvent(base::utf16_to_ansi(param1), base::utf16_to_ansi(param2)); });
}

HRESULT TTuviPlayerEventSenderImpl::get_PlayerPort(int32_t* value) { return read(value, form().PlayerPort()); }

HRESULT TTuviPlayerEventSenderImpl::put_PlayerPort(int32_t value)
{
    return write(dispid::PlayerPort, [&] { form().SetPlayerPort(value); });
}

const PropertyMap& TTuviPlayerEventSenderImpl::property_map() const
{
    static const PropertyMap map { { u"EnabledTimer", dispid::EnabledTimer },
        { u"TimerInterval", dispid::TimerInterval }, { u"PlayerPort", dispid::PlayerPort } };
    return map;
}

const ClassInfo& TTuviPlayerEventSenderImpl::class_info() const
{
    static const ClassInfo info { u"TuviPlayerEventSender", CLSID_TuviPlayerEventSender, &members().info(),
        &event_interface() };
    return info;
}

}
