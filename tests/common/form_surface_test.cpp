#include "tests/common/surface_control.h"

#include "platform/com/error_info.h"
#include "platform/loop/loop.h"

#include <gtest/gtest.h>

using namespace tuvi;
using namespace tuvi::com;
using tuvi::test::NotifySink;
using tuvi::test::SurfaceControl;

namespace {

class FormSurfaceTest : public ::testing::Test {
protected:
    HRESULT put(std::u16string_view name, Variant value)
    {
        DISPID id;
        EXPECT_EQ(control->GetIDsOfNames(name, id), S_OK) << std::string(name.begin(), name.end());
        std::array args { std::move(value) };
        return control->Invoke(id, InvokeKind::property_put, args, nullptr, nullptr);
    }

    Variant get(std::u16string_view name)
    {
        DISPID id;
        EXPECT_EQ(control->GetIDsOfNames(name, id), S_OK);
        Variant result;
        EXPECT_EQ(control->Invoke(id, InvokeKind::property_get, {}, &result, nullptr), S_OK);
        return result;
    }

    ComPtr<NotifySink> connect_notify_sink()
    {
        auto sink = make<NotifySink>();
        uint32_t cookie;
        EXPECT_EQ(control->m_sinks.Advise(sink->unknown(), cookie), S_OK);
        return sink;
    }

    loop::ManualClock clock;
    loop::Loop loop { clock };
    ComPtr<SurfaceControl> control = make<SurfaceControl>();
};

}

TEST_F(FormSurfaceTest, EachStandardMemberWritesAndReadsItsFormProperty)
{
    struct Case {
        std::u16string name;
        DISPID id;
        Variant written; // as a page would write it: often text or another numeric type
        Variant read;
    };
    const Case cases[] = {
        { u"visible", 1, Variant(false), Variant(false) },
        { u"AutoScroll", 2, Variant(false), Variant(false) },
        { u"AUTOSIZE", 3, Variant(true), Variant(true) },
        { u"AxBorderStyle", 4, Variant(u"2"), Variant(int32_t(2)) },
        { u"BorderWidth", 5, Variant(3.0), Variant(int32_t(3)) },
        { u"Caption", DISPID_CAPTION, Variant(u"\uC7AC\uC0DD"), Variant(u"\uC7AC\uC0DD") },
        { u"Color", DISPID_BACKCOLOR, Variant(int32_t(0xFF)), Variant(int32_t(0xFF)) },
        { u"KeyPreview", 6, Variant(true), Variant(true) },
        { u"PixelsPerInch", 7, Variant(int32_t(120)), Variant(int32_t(120)) },
        { u"PrintScale", 8, Variant(int32_t(2)), Variant(int32_t(2)) },
        { u"Scaled", 9, Variant(false), Variant(false) },
        { u"DropTarget", 11, Variant(true), Variant(true) },
        { u"HelpFile", 12, Variant(u"help.hlp"), Variant(u"help.hlp") },
        { u"DoubleBuffered", 13, Variant(true), Variant(true) },
        { u"Enabled", DISPID_ENABLED, Variant(false), Variant(false) },
        { u"Cursor", 14, Variant(int32_t(-21)), Variant(int16_t(-21)) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        DISPID id;
        ASSERT_EQ(control->GetIDsOfNames(c.name, id), S_OK);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(put(c.name, c.written), S_OK);
        EXPECT_EQ(get(c.name), c.read);
    }
    EXPECT_FALSE(control->m_form.visible());
    EXPECT_EQ(control->m_form.caption(), "\xC0\xE7\xBB\xFD"); // kept in code page 949
    EXPECT_EQ(control->m_form.ax_border_style(), ui::afbSunken);
    EXPECT_EQ(control->m_form.cursor(), -21);
}

TEST_F(FormSurfaceTest, ActiveIsReadOnly)
{
    control->m_form.activate();
    EXPECT_EQ(get(u"Active"), Variant(true));
    EXPECT_EQ(put(u"Active", Variant(false)), DISP_E_MEMBERNOTFOUND);
}

TEST_F(FormSurfaceTest, WritesAskTheSinksThenTellThem)
{
    auto sink = connect_notify_sink();
    EXPECT_EQ(put(u"Caption", Variant(u"x")), S_OK);
    EXPECT_EQ(put(u"BorderWidth", Variant(int32_t(4))), S_OK);
    EXPECT_EQ(sink->m_requests, (std::vector<DISPID> { DISPID_CAPTION, 5 }));
    EXPECT_EQ(sink->m_changes, (std::vector<DISPID> { DISPID_CAPTION, 5 }));
}

TEST_F(FormSurfaceTest, ARefusingSinkKeepsTheOldValueAndHearsNoChange)
{
    auto allowing = connect_notify_sink();
    auto refusing = connect_notify_sink();
    refusing->m_answer = S_FALSE;
    EXPECT_EQ(put(u"Caption", Variant(u"new")), S_FALSE);
    EXPECT_EQ(get(u"Caption"), Variant(u""));
    EXPECT_EQ(refusing->m_requests, (std::vector<DISPID> { DISPID_CAPTION }));
    EXPECT_TRUE(allowing->m_changes.empty());
    EXPECT_TRUE(refusing->m_changes.empty());
}

TEST_F(FormSurfaceTest, OutOfRangeValuesAreAutomationErrorsBeforeAnySinkIsAsked)
{
    auto sink = connect_notify_sink();
    clear_error_info();
    EXPECT_EQ(put(u"AxBorderStyle", Variant(int32_t(7))), DISP_E_EXCEPTION);
    auto info = get_error_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, u"AxBorderStyle must be 0 to 3, not 7.");
    EXPECT_EQ(info->source, u"Test.SurfaceControl");
    EXPECT_EQ(info->iid, tuvi::test::IID_ISurfaceControl);
    EXPECT_TRUE(sink->m_requests.empty());
    EXPECT_EQ(get(u"AxBorderStyle"), Variant(int32_t(ui::afbNone)));
}

TEST_F(FormSurfaceTest, AFailingMemberReturnsItsMessageAsErrorInfo)
{
    DISPID id;
    ASSERT_EQ(control->GetIDsOfNames(u"fail", id), S_OK);
    ExceptionInfo exception;
    EXPECT_EQ(control->Invoke(id, InvokeKind::method, {}, nullptr, &exception), DISP_E_EXCEPTION);
    EXPECT_EQ(exception.description, u"\uC7AC\uC0DD failed");
    auto info = get_error_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, u"\uC7AC\uC0DD failed");
}
