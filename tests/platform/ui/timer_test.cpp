#include "platform/ui/timer.h"

#include "platform/base/error.h"
#include "platform/loop/clock.h"
#include "platform/loop/loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace tuvi::ui;

namespace {

class TimerComponentTest : public testing::Test {
protected:
    tuvi::loop::ManualClock clock;
    tuvi::loop::Loop loop { clock };
    Component form;
};

}

TEST_F(TimerComponentTest, TicksEveryIntervalWhileEnabled)
{
    auto& timer = create<Timer>(form);
    EXPECT_TRUE(timer.enabled());
    EXPECT_EQ(timer.interval(), 1000);
    int ticks = 0;
    timer.on_timer = [&] { ++ticks; };

    clock.advance(3000);
    EXPECT_EQ(ticks, 3);

    timer.set_interval(250);
    clock.advance(1000);
    EXPECT_EQ(ticks, 7);

    timer.set_enabled(false);
    clock.advance(5000);
    EXPECT_EQ(ticks, 7);

    timer.set_enabled(true);
    clock.advance(249);
    EXPECT_EQ(ticks, 7); // enabling starts a full interval
    clock.advance(1);
    EXPECT_EQ(ticks, 8);

    timer.set_interval(0);
    clock.advance(5000);
    EXPECT_EQ(ticks, 8);
}

TEST_F(TimerComponentTest, DestroyedOwnerStopsTheTicks)
{
    auto owner = std::make_unique<Component>();
    auto& timer = create<Timer>(*owner);
    timer.set_interval(10);
    int ticks = 0;
    timer.on_timer = [&] { ++ticks; };
    clock.advance(30);
    EXPECT_EQ(ticks, 3);

    owner.reset();
    clock.advance(1000);
    EXPECT_EQ(ticks, 3);
}

TEST_F(TimerComponentTest, TickHandlerMayDisableOrDestroyItsOwnTimer)
{
    auto& once = create<Timer>(form);
    once.set_interval(10);
    int once_ticks = 0;
    once.on_timer = [&] {
        ++once_ticks;
        once.set_enabled(false);
    };

    auto* doomed = &create<Timer>(form);
    doomed->set_interval(20);
    int doomed_ticks = 0;
    doomed->on_timer = [&] {
        ++doomed_ticks;
        delete doomed;
    };

    clock.advance(1000);
    EXPECT_EQ(once_ticks, 1);
    EXPECT_EQ(doomed_ticks, 1);
    EXPECT_EQ(form.components().size(), 1u);
}

TEST(TimerComponent, NeedsACurrentLoop)
{
    ASSERT_FALSE(tuvi::loop::Loop::has_current());
    EXPECT_THROW(Timer timer, tuvi::base::Error);
}
