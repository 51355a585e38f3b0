#pragma once

// What a Loop holds behind its public face: the posted calls, the timers and the fd watches, and
// the steps run_once() and ManualClock::advance() take with them. Loop thread only, except the
// posted queue and the quit flag.

#include "platform/loop/fd_watches.h"
#include "platform/loop/loop.h"
#include "platform/loop/posted_queue.h"
#include "platform/loop/timer_set.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace tuvi::loop {

struct Loop::Impl {
    explicit Impl(Clock& clock);
    ~Impl();

    // How long run_once(wait_ms) may block in poll: not at all when work is waiting, never past
    // the next deadline of a steady clock.
    int poll_timeout(int wait_ms) const;
    // Fires every timer due now, earliest first. Returns whether one fired.
    bool run_due_timers();
    // ManualClock::advance() lands here: time moves to each due deadline in turn, as if the loop
    // ran through that stretch of time (posted calls included, fd readiness not).
    void advance_to(int64_t target_ms);

    Clock& m_clock;
    ManualClock* m_manual_clock { nullptr };
    // The handler this loop replaced on the manual clock; given back when the loop goes.
    std::function<void(int64_t)> m_replaced_advance;
    PostedQueue m_posted;
    TimerSet m_timers;
    FdWatches m_watches;
    std::atomic<bool> m_quit { false };
};

}
