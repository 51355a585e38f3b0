#include "tests/common/surface_control.h"

#include "platform/loop/loop.h"

#include <gtest/gtest.h>

using namespace tuvi;
using namespace tuvi::com;
using tuvi::test::RecordingEventSink;
using tuvi::test::SurfaceControl;

namespace {

class FormEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uint32_t cookie;
        ASSERT_EQ(control->m_events.Advise(sink->unknown(), cookie), S_OK);
    }

    loop::ManualClock clock;
    loop::Loop loop { clock };
    ComPtr<SurfaceControl> control = make<SurfaceControl>();
    ComPtr<RecordingEventSink> sink = make<RecordingEventSink>();
};

}

TEST_F(FormEventsTest, FormNotificationsRaiseTheStandardEventsAtOnce)
{
    ui::Form& form = control->m_form;
    form.finish_create();
    form.activate();
    form.on_click();
    form.on_dbl_click();
    form.paint();
    form.deactivate();
    EXPECT_EQ(sink->m_events, (std::vector<DISPID> { 3, 1, 2, 4, 15, 6 }));
}

TEST_F(FormEventsTest, ASinkMayChangeTheKeyPressedAndTheFormGoesOnWithIt)
{
    EXPECT_EQ(control->m_form.key_press('a'), 'a');
    sink->m_new_key = 'B';
    EXPECT_EQ(control->m_form.key_press('a'), 'B');
    // An 8-bit character of code page 949 travels as 0..255, not as a negative number.
    sink->m_new_key = 0;
    EXPECT_EQ(control->m_form.key_press('\xC0'), '\xC0');
}

TEST_F(FormEventsTest, TheEventInterfaceDescribesTheStandardEventsInOrder)
{
    std::vector<std::u16string> names;
    for (const auto& member : SurfaceControl::events_info().members)
        names.push_back(member.name);
    EXPECT_EQ(names, (std::vector<std::u16string> { u"OnActivate", u"OnClick", u"OnCreate", u"OnDblClick",
                         u"OnDestroy", u"OnDeactivate", u"OnKeyPress", u"OnPaint" }));
    const MemberInfo* key_press = SurfaceControl::events_info().find(u"onkeypress");
    ASSERT_TRUE(key_press);
    ASSERT_EQ(key_press->params.size(), 1u);
    EXPECT_TRUE(key_press->params[0].by_ref);
}

TEST_F(FormEventsTest, ADestroyedControlRaisesNothing)
{
    control->m_form.finish_create();
    sink->m_events.clear();
    control = nullptr; // the form goes with it, and its OnDestroy stays unraised
    EXPECT_TRUE(sink->m_events.empty());
}
