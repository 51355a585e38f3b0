#pragma once

// What lets FFmpeg's blocking calls (opening, reading, seeking over a network) give up: an
// interrupt FFmpeg polls while it waits, true once a deadline has passed or the call was cancelled.
// The thread that makes the calls arms a deadline before each one; any other thread may cancel the
// call in flight (a seek, another file, closing) or everything from now on (closing).

#include <atomic>
#include <chrono>
#include <cstdint>

struct AVIOInterruptCB;

namespace tuvi::mediaplayer {

class InterruptDeadline {
public:
    // The calling thread's next calls give up after `limit` from now, unless re-armed.
    void arm(std::chrono::milliseconds limit);
    // Any thread: the call in flight gives up; the next arm() starts afresh.
    void cancel_current();
    // Any thread: every call from now on gives up at once, for good.
    void cancel_all();

    // What the calls ask: has their time run out or were they cancelled?
    bool interrupted() const;
    // Whether the last interruption came from the deadline rather than a cancel.
    bool expired() const;
    bool cancelled_for_good() const { return m_cancelled_for_good.load(); }

    // The callback to hand to FFmpeg; it holds this object, which must outlive every call.
    AVIOInterruptCB callback();

private:
    using Clock = std::chrono::steady_clock;

    // Steady-clock nanoseconds; INT64_MAX: no deadline.
    std::atomic<int64_t> m_deadline_ns { INT64_MAX };
    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_cancelled_for_good { false };
};

}
