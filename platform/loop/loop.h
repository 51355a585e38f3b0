#pragma once

// The UI thread's loop: posted calls, timers and file-descriptor readiness, all delivered on the
// thread that runs the loop and never from inside another call. Controls, timers, sockets and
// automation calls live on this one thread, so nothing here is locked.
//
// One loop is "current" per thread: a Loop makes itself current when constructed (and restores
// the previous one when destroyed); components that need the loop (timers, sockets) take
// Loop::current(). A modal dialog runs a nested run_until(), so timers and sockets go on meanwhile.
// Loops are destroyed in the reverse order of their creation on a thread, and after every timer
// and watch on them.

#include "platform/loop/clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tuvi::loop {

class TimerCore;

class Loop {
public:
    // The loop keeps a reference to the clock; the clock must outlive the loop.
    explicit Loop(Clock& clock);
    Loop(); // with its own SteadyClock
    ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // The current loop of this thread; throws tuvi::base::Error when there is none.
    static Loop& current();
    static bool has_current();

    Clock& clock() { return m_clock; }

    // Runs `call` on the loop later, after the calls posted before it. Safe from any thread.
    void post(std::function<void()> call);

    enum Events : unsigned { readable = 1, writable = 2 };
    // Calls `ready(events)` whenever fd is ready for one of `events`; the fd stays the caller's
    // and must stay open until it is unwatched. An error or hang-up on fd is reported as every
    // event the watch asks for, so the next read or write meets it; a watch of no events sleeps.
    // Returns a watch id for unwatch_fd(). Unwatching from inside the callback is allowed.
    int watch_fd(int fd, unsigned events, std::function<void(unsigned events)> ready);
    void change_fd_events(int watch_id, unsigned events);
    void unwatch_fd(int watch_id);

    // Runs until quit(); returns at once if quit() was called before and not yet consumed.
    void run();
    // Handles what is ready now (posted calls, due timers, ready fds), waiting up to wait_ms for
    // something to happen when nothing is (0: do not wait; -1: wait as long as it takes; a manual
    // clock never waits for a timer). Returns true when something was handled.
    bool run_once(int wait_ms = 0);
    // A nested run: handles events until `done()` is true or quit() is called. With a manual clock
    // it gives up when nothing more can happen without time moving on (no posted call, no fd event
    // within idle_limit_ms real milliseconds) and returns done()'s last answer.
    // With a steady clock it waits as long as it takes.
    bool run_until(const std::function<bool()>& done, int idle_limit_ms = 5000);
    // Why run_for() returned.
    enum class RunEnd { quit, time_up, nothing_left };
    // Runs like run() until quit(), until limit_ms of the loop's clock have passed, or until
    // nothing is left that could ever run: no posted call, no armed timer, no watched descriptor.
    // A headless page whose scripts are done ends at once instead of waiting out its time.
    RunEnd run_for(int64_t limit_ms);
    // True when nothing is posted, armed or watched.
    bool nothing_left() const;
    // Ends run() and every run_until() around it. Only run() and run_for() consume the request, so a quit
    // from inside a nested run_until() reaches the outer run() too. Safe from any thread.
    void quit();

private:
    friend class TimerCore;
    struct Impl;
    explicit Loop(std::unique_ptr<SteadyClock> own_clock);
    void make_current();

    Clock& m_clock;
    std::unique_ptr<SteadyClock> m_own_clock;
    std::unique_ptr<Impl> m_impl;
    Loop* m_previous { nullptr };
};

// A periodic timer on a loop, with the semantics of the original platform's timer component:
// - it ticks every interval_ms while enabled and the interval is above 0;
// - a tick never piles up: a loop that was busy for several intervals sees one tick, and the next
//   interval starts from that tick;
// - disabling drops the part of the interval already run; enabling, or changing the interval,
//   starts a full interval from now;
// - an interval of 0 or below does not tick.
// Setting the value a timer already has changes nothing (the running interval goes on).
// Destroying the timer stops it; a tick handler may destroy or change its own timer.
class TimerCore {
public:
    explicit TimerCore(Loop& loop = Loop::current());
    ~TimerCore();
    TimerCore(const TimerCore&) = delete;
    TimerCore& operator=(const TimerCore&) = delete;

    void set_enabled(bool enabled);
    bool enabled() const { return m_enabled; }
    void set_interval_ms(int64_t interval_ms);
    int64_t interval_ms() const { return m_interval_ms; }

    std::function<void()> on_tick;

private:
    void restart();
    Loop& m_loop;
    bool m_enabled { false };
    int64_t m_interval_ms { 1000 };
    int m_id { 0 };
};

}
