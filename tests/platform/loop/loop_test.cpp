#include "platform/loop/loop.h"

#include "platform/base/error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tuvi::loop;

namespace {

// The two ends of a connected local stream socket, closed on destruction.
struct SocketPair {
    int ends[2] { -1, -1 };
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends), 0); }
    ~SocketPair()
    {
        for (int fd : ends) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    void close_end(int i)
    {
        ::close(ends[i]);
        ends[i] = -1;
    }
};

}

TEST(Loop, PostedCallsRunInOrderAndCallsTheyPostWaitForTheNextRound)
{
    ManualClock clock;
    Loop loop(clock);
    std::vector<int> order;
    loop.post([&] {
        order.push_back(1);
        loop.post([&] { order.push_back(3); });
    });
    loop.post([&] { order.push_back(2); });

    EXPECT_TRUE(loop.run_once());
    EXPECT_EQ(order, (std::vector<int> { 1, 2 }));
    EXPECT_TRUE(loop.run_once());
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));
    EXPECT_FALSE(loop.run_once());
}

TEST(Loop, CallsPostedFromAnotherThreadRunInTheirOrderAndWakeTheLoop)
{
    ManualClock clock;
    Loop loop(clock);
    constexpr int count = 1000;
    std::vector<int> received;
    std::thread poster([&] {
        for (int i = 0; i < count; ++i)
            loop.post([&received, i] { received.push_back(i); });
    });
    // A lost wake-up would leave the loop asleep until the idle limit and fail here.
    bool all = loop.run_until([&] { return received.size() == count; });
    poster.join();

    ASSERT_TRUE(all);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(received[i], i);
}

TEST(Loop, PostedCallThatThrowsLeavesTheRestQueued)
{
    ManualClock clock;
    Loop loop(clock);
    bool second_ran = false;
    loop.post([] { throw std::runtime_error("boom"); });
    loop.post([&] { second_ran = true; });

    EXPECT_THROW(loop.run_once(), std::runtime_error);
    EXPECT_FALSE(second_ran);
    loop.run_once();
    EXPECT_TRUE(second_ran);
}

TEST(Loop, CurrentIsTheNewestLoopOfTheThread)
{
    auto current_elsewhere = [] {
        bool has = true;
        std::thread([&] { has = Loop::has_current(); }).join();
        return has;
    };
    ASSERT_FALSE(Loop::has_current());
    EXPECT_THROW(Loop::current(), tuvi::base::Error);
    {
        Loop outer;
        EXPECT_EQ(&Loop::current(), &outer);
        {
            ManualClock clock;
            Loop inner(clock);
            EXPECT_EQ(&Loop::current(), &inner);
            TimerCore timer; // on the current loop, so on the manual clock
            int ticks = 0;
            timer.on_tick = [&] { ++ticks; };
            timer.set_enabled(true);
            clock.advance(1000);
            EXPECT_EQ(ticks, 1);
        }
        EXPECT_EQ(&Loop::current(), &outer);
        EXPECT_FALSE(current_elsewhere());
    }
    EXPECT_FALSE(Loop::has_current());
}

TEST(Loop, QuitEndsRun)
{
    ManualClock clock;
    Loop loop(clock);

    loop.quit(); // before run: consumed by the next run
    loop.run();

    int calls = 0;
    loop.post([&] {
        ++calls;
        loop.quit();
    });
    loop.post([&] { ++calls; });
    loop.run();
    EXPECT_EQ(calls, 2); // the round that saw quit() still finishes

    std::thread quitter([&] { loop.quit(); });
    loop.run(); // blocked in poll until the other thread's quit()
    quitter.join();
}

TEST(Loop, RunForEndsWhenNothingIsLeftWhenTimeIsUpOrOnQuit)
{
    ManualClock clock;
    Loop loop(clock);
    int calls = 0;
    loop.post([&] { loop.post([&] { ++calls; }); });
    EXPECT_EQ(loop.run_for(10'000), Loop::RunEnd::nothing_left);
    EXPECT_EQ(calls, 1) << "a call posted by a call is still something to do";
    EXPECT_EQ(clock.now_ms(), 0);

    TimerCore timer(loop);
    timer.set_interval_ms(100);
    timer.set_enabled(true);
    timer.on_tick = [&] {
        if (clock.now_ms() >= 300)
            timer.set_enabled(false);
    };
    loop.post([&] { clock.advance(300); });
    EXPECT_EQ(loop.run_for(10'000), Loop::RunEnd::nothing_left) << "the timer disarmed itself at 300 ms";

    timer.set_enabled(true);
    timer.on_tick = nullptr;
    loop.post([&] { clock.advance(1000); });
    EXPECT_EQ(loop.run_for(500), Loop::RunEnd::time_up) << "an armed timer keeps the run going until its time";

    SocketPair pair;
    timer.set_enabled(false);
    int watch = loop.watch_fd(pair.ends[0], 0, [](unsigned) {});
    loop.post([&] { loop.quit(); });
    EXPECT_EQ(loop.run_for(10'000), Loop::RunEnd::quit) << "a watched descriptor is something that may still happen";
    loop.unwatch_fd(watch);
}

TEST(Loop, QuitInsideNestedRunEndsTheOuterRunToo)
{
    ManualClock clock;
    Loop loop(clock);
    bool nested_returned = false;
    loop.post([&] {
        loop.post([&] { loop.quit(); });
        loop.run_until([] { return false; });
        nested_returned = true;
    });
    loop.run();
    EXPECT_TRUE(nested_returned);
}

TEST(Loop, NestedRunKeepsTimersGoing)
{
    ManualClock clock;
    Loop loop(clock);
    TimerCore timer(loop);
    int ticks = 0;
    timer.on_tick = [&] { ++ticks; };
    timer.set_interval_ms(100);
    timer.set_enabled(true);

    bool ticked_inside = false;
    loop.post([&] {
        // A modal wait, during which time passes; only the nested loop can see the timer due.
        loop.post([&] { clock.set_now(100); });
        ticked_inside = loop.run_until([&] { return ticks == 1; });
    });
    loop.run_once();
    EXPECT_TRUE(ticked_inside);
}

TEST(Loop, NestedRunKeepsFdWatchesGoing)
{
    ManualClock clock;
    Loop loop(clock);
    SocketPair pair;
    std::string received;
    int watch = loop.watch_fd(pair.ends[0], Loop::readable, [&](unsigned events) {
        char buffer[16];
        ssize_t n = ::read(pair.ends[0], buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, n);
    });

    bool read_inside = false;
    loop.post([&] {
        std::thread writer([&] { ASSERT_EQ(::write(pair.ends[1], "ping", 4), 4); });
        read_inside = loop.run_until([&] { return received == "ping"; });
        writer.join();
    });
    loop.run_once();
    EXPECT_TRUE(read_inside);
    loop.unwatch_fd(watch);
}

TEST(Loop, WatchReportsHangUpAndMayRemoveItselfOrSleep)
{
    ManualClock clock;
    Loop loop(clock);
    SocketPair pair;
    int calls = 0;
    unsigned seen = 0;
    int watch = 0;
    watch = loop.watch_fd(pair.ends[0], Loop::readable | Loop::writable, [&](unsigned events) {
        ++calls;
        seen = events;
        loop.unwatch_fd(watch);
    });
    EXPECT_TRUE(loop.run_once());
    EXPECT_EQ(seen, unsigned(Loop::writable)); // an idle connected socket can only be written
    EXPECT_FALSE(loop.run_once());
    EXPECT_EQ(calls, 1);

    // A watch of no events is not woken even by a hang-up; asking again reports it as readable.
    calls = 0;
    watch = loop.watch_fd(pair.ends[0], 0, [&](unsigned events) {
        ++calls;
        seen = events;
    });
    pair.close_end(1);
    EXPECT_FALSE(loop.run_once());
    loop.change_fd_events(watch, Loop::readable);
    EXPECT_TRUE(loop.run_once());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, unsigned(Loop::readable));
    loop.unwatch_fd(watch);
}

TEST(Loop, NestedRunOnAManualClockGivesUpWhenNothingMoves)
{
    ManualClock clock;
    Loop loop(clock);
    TimerCore timer(loop);
    timer.set_enabled(true); // due only when time moves on, which nothing here does
    EXPECT_FALSE(loop.run_until([] { return false; }, 50));
    EXPECT_EQ(clock.now_ms(), 0);
}
