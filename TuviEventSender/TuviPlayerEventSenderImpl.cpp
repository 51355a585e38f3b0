#include "TuviEventSender/TuviPlayerEventSenderImpl.h"

#include "common/control_registration.h"
#include "common/property_write.h"
#include "platform/base/text.h"
#include "platform/com/class_factory.h"
#include "platform/com/guard.h"

namespace tuvi::sender {

using namespace tuvi::com;

namespace {

// Failures are reported under the control's CLSID and its dual interface.
const ErrorSource& error_source()
{
    static const ErrorSource source { CLSID_TuviPlayerEventSender.to_u16string(), IID_ITuviPlayerEventSender };
    return source;
}

}

TTuviPlayerEventSenderImpl::TTuviPlayerEventSenderImpl()
{
    m_form.on_timer = [this] { m_events.raise(dispid::OnTimer); };
    // The form is complete only now that its events are wired to the sinks.
    m_form.finish_create();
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
        t.set_error_source(error_source().source);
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

HRESULT TTuviPlayerEventSenderImpl::get_EnabledTimer(int32_t* value)
{
    *value = m_form.EnabledTimer();
    return S_OK;
}

HRESULT TTuviPlayerEventSenderImpl::put_EnabledTimer(int32_t value)
{
    return guarded(error_source(), [&] {
        return common::write_property(m_sinks, dispid::EnabledTimer, [&] { m_form.SetEnabledTimer(value); });
    });
}

HRESULT TTuviPlayerEventSenderImpl::get_TimerInterval(int32_t* value)
{
    *value = m_form.TimerInterval();
    return S_OK;
}

HRESULT TTuviPlayerEventSenderImpl::put_TimerInterval(int32_t value)
{
    return guarded(error_source(), [&] {
        return common::write_property(m_sinks, dispid::TimerInterval, [&] { m_form.SetTimerInterval(value); });
    });
}

HRESULT TTuviPlayerEventSenderImpl::SendEvent(const std::u16string& param1, const std::u16string& param2)
{
    return guarded(error_source(),
        [&] { m_form.SendEvent(base::utf16_to_ansi(param1), base::utf16_to_ansi(param2)); });
}

HRESULT TTuviPlayerEventSenderImpl::get_PlayerPort(int32_t* value)
{
    *value = m_form.PlayerPort();
    return S_OK;
}

HRESULT TTuviPlayerEventSenderImpl::put_PlayerPort(int32_t value)
{
    return guarded(error_source(), [&] {
        return common::write_property(m_sinks, dispid::PlayerPort, [&] { m_form.SetPlayerPort(value); });
    });
}

std::vector<IConnectionPoint*> TTuviPlayerEventSenderImpl::connection_points() { return { &m_events, &m_sinks }; }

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
