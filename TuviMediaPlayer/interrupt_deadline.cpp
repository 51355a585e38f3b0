/*
 * Implements the deadline and cancel flags that FFmpeg polls through its interrupt callback,
 * reading steady-clock time on each poll.
 */
#include "TuviMediaPlayer/interrupt_deadline.h"

extern "C" {
#include <libavformat/avio.h>
}

namespace tuvi::mediaplayer {

namespace {

int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int interrupt_callback(void* opaque)
{
    // A nonzero return makes FFmpeg's blocking call give up; opaque is the InterruptDeadline that
    // callback() handed over.
    return static_cast<const InterruptDeadline*>(opaque)->interrupted() ? 1 : 0;
}

}

void InterruptDeadline::arm(std::chrono::milliseconds limit)
{
    // Only the current cancel is cleared, so a cancel_all stays in force across re-arming.
    m_cancelled = false;
    m_deadline_ns = now_ns() + std::chrono::duration_cast<std::chrono::nanoseconds>(limit).count();
}

void InterruptDeadline::cancel_current()
{
    m_cancelled = true;
}

void InterruptDeadline::cancel_all()
{
    m_cancelled_for_good = true;
    m_cancelled = true;
}

bool InterruptDeadline::interrupted() const
{
    return m_cancelled || m_cancelled_for_good || expired();
}

bool InterruptDeadline::expired() const
{
    return now_ns() >= m_deadline_ns.load();
}

AVIOInterruptCB InterruptDeadline::callback()
{
    return { &interrupt_callback, this };
}

}
