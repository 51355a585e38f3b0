#include "tests/platform/com/test_control.h"

#include "platform/base/error.h"
#include "platform/com/guard.h"

#include <array>

namespace tuvi::test {

using namespace tuvi::com;

namespace {

const ErrorSource k_error_source { u"TuviTest.TestControl", IID_ITestControl };

}

const MemberTable<TestControl>& TestControl::members()
{
    static const MemberTable<TestControl> table = [] {
        MemberTable<TestControl> t("ITestControl", IID_ITestControl);
        t.property("Count", dispid::Count, &TestControl::get_Count, &TestControl::put_Count);
        t.property("Title", dispid::Title, &TestControl::get_Title, &TestControl::put_Title);
        t.property("Speed", dispid::Speed, &TestControl::get_Speed, &TestControl::put_Speed);
        t.property("Version", dispid::Version, &TestControl::get_Version);
        t.method("Move", dispid::Move, &TestControl::Move, { "Distance", "Speed" });
        t.method("Fail", dispid::Fail, &TestControl::Fail);
        t.method("Ask", dispid::Ask, &TestControl::Ask, { "Question", "Answer" });
        t.property("LastAnswer", dispid::LastAnswer, &TestControl::get_LastAnswer);
        t.property("SetterLog", dispid::SetterLog, &TestControl::get_SetterLog);
        t.set_error_source(k_error_source.source);
        return t;
    }();
    return table;
}

const InterfaceInfo& TestControl::event_interface()
{
    static const InterfaceInfo info { u"ITestControlEvents", DIID_ITestControlEvents,
        { describe_method<std::u16string*, std::u16string*>("Asked", dispid::Asked, { "Question", "Answer" }) } };
    return info;
}

ClassRegistration TestControl::registration()
{
    ClassRegistration entry;
    entry.clsid = CLSID_TestControl;
    entry.prog_id = k_test_prog_id;
    entry.help_string = "TuviTest TestControl Control";
    entry.type_library = TypeLibrary { LIBID_TuviTest, "1.0", "TuviTest Library" };
    entry.misc_status = 131473;
    entry.toolbox_bitmap = 1;
    entry.verbs = { ObjectVerb { "Properties", 0, 2 } };
    entry.create = creator<TestControl>();
    return entry;
}

HRESULT TestControl::write_persisted(std::u16string_view name, DISPID id, const std::function<void()>& store)
{
    return guarded(k_error_source, [&] {
        m_setter_log += m_setter_log.empty() ? u"" : u",";
        m_setter_log += name;
        if (!m_notify.request_edit(id))
            return S_FALSE;
        store();
        m_notify.changed(id);
        return S_OK;
    });
}

HRESULT TestControl::get_Count(int32_t* value)
{
    *value = m_count;
    return S_OK;
}

HRESULT TestControl::put_Count(int32_t value)
{
    return write_persisted(u"Count", dispid::Count, [&] { m_count = value; });
}

HRESULT TestControl::get_Title(std::u16string* value)
{
    *value = m_title;
    return S_OK;
}

HRESULT TestControl::put_Title(const std::u16string& value)
{
    return write_persisted(u"Title", dispid::Title, [&] { m_title = value; });
}

HRESULT TestControl::get_Speed(float* value)
{
    *value = m_speed;
    return S_OK;
}

HRESULT TestControl::put_Speed(float value)
{
    return write_persisted(u"Speed", dispid::Speed, [&] { m_speed = value; });
}

HRESULT TestControl::get_Version(int32_t* value)
{
    *value = 1;
    return S_OK;
}

HRESULT TestControl::Move(int32_t distance, float speed)
{
    m_count = distance;
    m_speed = speed;
    return S_OK;
}

HRESULT TestControl::Fail()
{
    return guarded(k_error_source, [] { throw base::Error::from_ansi(k_fail_message); });
}

HRESULT TestControl::Ask(const std::u16string& question, const std::u16string& answer)
{
    return guarded(k_error_source, [&] {
        Variant asked(question);
        Variant answered(answer);
        std::array args { Variant::by_ref(asked), Variant::by_ref(answered) };
        m_events.raise(dispid::Asked, args);
        m_last_answer = answered.to_bstr().value_or(u"");
    });
}

HRESULT TestControl::get_LastAnswer(std::u16string* value)
{
    *value = m_last_answer;
    return S_OK;
}

HRESULT TestControl::get_SetterLog(std::u16string* value)
{
    *value = m_setter_log;
    return S_OK;
}

std::vector<IConnectionPoint*> TestControl::connection_points() { return { &m_events, &m_notify }; }

const PropertyMap& TestControl::property_map() const
{
    static const PropertyMap map { { u"Title", dispid::Title }, { u"Speed", dispid::Speed }, { u"Count", dispid::Count } };
    return map;
}

const ClassInfo& TestControl::class_info() const
{
    static const ClassInfo info { u"TestControl", CLSID_TestControl, &members().info(), &event_interface() };
    return info;
}

}
