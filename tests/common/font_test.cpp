#include "tests/common/surface_control.h"

#include "common/font_object.h"
#include "platform/base/text.h"
#include "platform/com/error_info.h"
#include "platform/loop/loop.h"

#include <gtest/gtest.h>

using namespace tuvi;
using namespace tuvi::com;
using tuvi::test::NotifySink;
using tuvi::test::SurfaceControl;

namespace {

Variant read(IDispatch& object, std::u16string_view name)
{
    DISPID id;
    EXPECT_EQ(object.GetIDsOfNames(name, id), S_OK);
    Variant value;
    EXPECT_EQ(object.Invoke(id, InvokeKind::property_get, {}, &value, nullptr), S_OK);
    return value;
}

HRESULT write(IDispatch& object, std::u16string_view name, Variant value)
{
    DISPID id;
    EXPECT_EQ(object.GetIDsOfNames(name, id), S_OK);
    std::array args { std::move(value) };
    return object.Invoke(id, InvokeKind::property_put, args, nullptr, nullptr);
}

class FontTest : public ::testing::Test {
protected:
    ComPtr<IDispatch> font() { return read(*control, u"Font").dispatch(); }

    loop::ManualClock clock;
    loop::Loop loop { clock };
    ComPtr<SurfaceControl> control = make<SurfaceControl>();
};

}

TEST_F(FontTest, TheFontObjectShowsTheFormsFont)
{
    ui::Font design;
    design.set_name("MS Sans Serif");
    design.set_height(-11);
    control->m_form.set_font(design);
    auto font = this->font();
    EXPECT_EQ(read(*font, u"Name"), Variant(u"MS Sans Serif"));
    EXPECT_EQ(read(*font, u"Size"), Variant(double(design.size())));
    EXPECT_EQ(read(*font, u"Bold"), Variant(false));
}

TEST_F(FontTest, WritingThroughTheFontObjectChangesTheFormUnderTheWriteProtocol)
{
    auto sink = make<NotifySink>();
    uint32_t cookie;
    ASSERT_EQ(control->m_sinks.Advise(sink->unknown(), cookie), S_OK);
    auto font = this->font();
    EXPECT_EQ(write(*font, u"Bold", Variant(true)), S_OK);
    EXPECT_TRUE(control->m_form.font().style() & ui::fsBold);
    EXPECT_EQ(sink->m_changes, (std::vector<DISPID> { DISPID_FONT }));

    sink->m_answer = S_FALSE;
    std::string before = control->m_form.font().name();
    EXPECT_EQ(write(*font, u"Name", Variant(u"\uB3CB\uC6C0")), S_FALSE); // 돋움
    EXPECT_EQ(control->m_form.font().name(), before);
    EXPECT_EQ(read(*font, u"Name"), Variant(base::ansi_to_utf16(before)));
}

TEST_F(FontTest, PuttingAFontCopiesWhatTheOtherObjectHas)
{
    ui::Font source;
    source.set_name("\xB5\xB8\xBF\xF2"); // 돋움
    source.set_size(14);
    source.set_style(ui::fsItalic);
    auto other = make<common::FontObject>(source);
    std::array args { Variant(ComPtr<IDispatch>(other)) };
    for (InvokeKind kind : { InvokeKind::property_put, InvokeKind::property_put_ref })
        EXPECT_EQ(control->Invoke(DISPID_FONT, kind, args, nullptr, nullptr), S_OK);
    EXPECT_EQ(control->m_form.font().name(), source.name());
    EXPECT_EQ(control->m_form.font().size(), 14);
    EXPECT_EQ(control->m_form.font().style(), ui::fsItalic);
}

TEST_F(FontTest, AFontOutlivingItsControlRefusesWritesWithAMessage)
{
    auto font = this->font();
    control = nullptr;
    EXPECT_EQ(write(*font, u"Bold", Variant(true)), DISP_E_EXCEPTION);
    auto info = get_error_info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, u"The control that owned this font is gone.");
}

TEST_F(FontTest, BadFontValuesAreAutomationErrors)
{
    auto font = this->font();
    EXPECT_EQ(write(*font, u"Size", Variant(0.0)), DISP_E_EXCEPTION);
    EXPECT_EQ(write(*font, u"Size", Variant(u"big")), DISP_E_TYPEMISMATCH);
    std::array nothing { Variant(static_cast<IDispatch*>(nullptr)) };
    EXPECT_EQ(control->Invoke(DISPID_FONT, InvokeKind::property_put, nothing, nullptr, nullptr), DISP_E_EXCEPTION);
}
