#include "platform/loop/loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tuvi::loop;

namespace {

// A loop on a manual clock with one timer that records the time of each tick.
struct TimerBench {
    ManualClock clock;
    Loop loop { clock };
    TimerCore timer { loop };
    std::vector<int64_t> ticks;

    explicit TimerBench(int64_t interval_ms)
    {
        timer.on_tick = [this] { ticks.push_back(clock.now_ms()); };
        timer.set_interval_ms(interval_ms);
        timer.set_enabled(true);
    }
};

using Ticks = std::vector<int64_t>;

}

TEST(Timer, AdvanceFiresEveryDueTickAtItsOwnDeadline)
{
    TimerBench bench(250);
    bench.clock.advance(1000);
    EXPECT_EQ(bench.ticks, (Ticks { 250, 500, 750, 1000 }));
    EXPECT_EQ(bench.clock.now_ms(), 1000);

    bench.clock.advance(249);
    EXPECT_EQ(bench.ticks.size(), 4u);
    bench.clock.advance(1);
    EXPECT_EQ(bench.ticks.back(), 1250);
}

TEST(Timer, TicksOnlyWhileTheLoopRunsOrTimeIsAdvanced)
{
    TimerBench bench(250);
    bench.clock.set_now(1000); // the loop was busy for four intervals
    EXPECT_TRUE(bench.ticks.empty());

    EXPECT_TRUE(bench.loop.run_once());
    EXPECT_EQ(bench.ticks, (Ticks { 1000 })); // one tick, not four
    EXPECT_FALSE(bench.loop.run_once());

    // The next interval counts from that late tick.
    bench.clock.advance(249);
    EXPECT_EQ(bench.ticks.size(), 1u);
    bench.clock.advance(1);
    EXPECT_EQ(bench.ticks, (Ticks { 1000, 1250 }));
}

TEST(Timer, AdvanceAfterABusyStretchTicksOnceAtThePresent)
{
    TimerBench bench(250);
    bench.clock.set_now(900);
    bench.clock.advance(100);
    EXPECT_EQ(bench.ticks, (Ticks { 900 }));
}

TEST(Timer, ChangesRestartOrKeepTheInterval)
{
    struct Case {
        const char* change;
        std::function<void(TimerCore&)> apply; // at 200 ms into a 250 ms interval
        int64_t first_tick_ms;
    };
    const Case cases[] = {
        { "disable and enable", [](TimerCore& t) { t.set_enabled(false); t.set_enabled(true); }, 450 },
        { "shorter interval", [](TimerCore& t) { t.set_interval_ms(100); }, 300 },
        { "longer interval", [](TimerCore& t) { t.set_interval_ms(400); }, 600 },
        { "same interval", [](TimerCore& t) { t.set_interval_ms(250); }, 250 },
        { "enable again", [](TimerCore& t) { t.set_enabled(true); }, 250 },
    };
    for (const Case& c : cases) {
        TimerBench bench(250);
        bench.clock.advance(200);
        c.apply(bench.timer);
        bench.clock.advance(1000);
        ASSERT_FALSE(bench.ticks.empty()) << c.change;
        EXPECT_EQ(bench.ticks.front(), c.first_tick_ms) << c.change;
    }
}

TEST(Timer, DisabledTimerDoesNotTickAndEnablingStartsAFullInterval)
{
    TimerBench bench(250);
    bench.clock.advance(200);
    bench.timer.set_enabled(false);
    bench.clock.advance(1000);
    EXPECT_TRUE(bench.ticks.empty());

    bench.timer.set_enabled(true);
    bench.clock.advance(250);
    EXPECT_EQ(bench.ticks, (Ticks { 1450 }));
}

TEST(Timer, IntervalOfZeroOrBelowDoesNotTick)
{
    for (int64_t interval : { 0, -5 }) {
        TimerBench bench(interval);
        bench.clock.advance(10'000);
        EXPECT_TRUE(bench.ticks.empty()) << interval;
        EXPECT_TRUE(bench.timer.enabled());

        bench.timer.set_interval_ms(100);
        bench.clock.advance(100);
        EXPECT_EQ(bench.ticks, (Ticks { 10'100 })) << interval;
    }
}

TEST(Timer, TimersFireInDeadlineOrderAndTiesInCreationOrder)
{
    ManualClock clock;
    Loop loop(clock);
    std::string order;
    TimerCore a(loop);
    TimerCore b(loop);
    a.on_tick = [&] { order += "a" + std::to_string(clock.now_ms()) + " "; };
    b.on_tick = [&] { order += "b" + std::to_string(clock.now_ms()) + " "; };
    // b is enabled first, so only creation order can put a before b at 600.
    b.set_interval_ms(200);
    b.set_enabled(true);
    a.set_interval_ms(300);
    a.set_enabled(true);

    clock.advance(600);
    EXPECT_EQ(order, "b200 a300 b400 a600 b600 ");
}

TEST(Timer, TickHandlerMayDestroyItsOwnTimer)
{
    ManualClock clock;
    Loop loop(clock);
    auto timer = std::make_unique<TimerCore>(loop);
    int ticks = 0;
    timer->on_tick = [&] {
        ++ticks;
        timer.reset();
    };
    timer->set_interval_ms(100);
    timer->set_enabled(true);

    clock.advance(1000);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer, nullptr);
}

TEST(Timer, TickHandlerMayDestroyAnotherTimerDueAtTheSameTime)
{
    ManualClock clock;
    Loop loop(clock);
    TimerCore first(loop);
    auto second = std::make_unique<TimerCore>(loop);
    bool second_ticked = false;
    first.on_tick = [&] { second.reset(); };
    second->on_tick = [&] { second_ticked = true; };
    for (TimerCore* t : { &first, second.get() }) {
        t->set_interval_ms(100);
        t->set_enabled(true);
    }

    clock.advance(100);
    EXPECT_FALSE(second_ticked);
}

TEST(Timer, TickHandlerMayChangeOrStopItsOwnTimer)
{
    TimerBench bench(250);
    bench.timer.on_tick = [&] {
        bench.ticks.push_back(bench.clock.now_ms());
        if (bench.ticks.size() == 1)
            bench.timer.set_interval_ms(100);
        if (bench.ticks.size() == 3)
            bench.timer.set_enabled(false);
    };
    bench.clock.advance(2000);
    EXPECT_EQ(bench.ticks, (Ticks { 250, 350, 450 }));
}

TEST(Timer, AdvanceRunsPostedCallsBetweenTicks)
{
    TimerBench bench(250);
    std::vector<std::string> seen;
    bench.loop.post([&] { seen.push_back("posted before at " + std::to_string(bench.clock.now_ms())); });
    // The call a tick posts runs before the next tick, so it can still stop the timer.
    bench.timer.on_tick = [&] {
        seen.push_back("tick at " + std::to_string(bench.clock.now_ms()));
        bench.loop.post([&] { bench.timer.set_enabled(false); });
    };

    bench.clock.advance(1000);
    EXPECT_EQ(seen, (std::vector<std::string> { "posted before at 0", "tick at 250" }));
}

TEST(Timer, DestroyedTimerNeverTicks)
{
    ManualClock clock;
    Loop loop(clock);
    int ticks = 0;
    {
        TimerCore timer(loop);
        timer.on_tick = [&] { ++ticks; };
        timer.set_enabled(true);
    }
    clock.advance(5000);
    EXPECT_EQ(ticks, 0);
}
