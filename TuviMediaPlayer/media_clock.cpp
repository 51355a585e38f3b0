/*
 * Media time is the anchor position plus the clock time elapsed since the anchor, scaled by the
 * rate; each change resets the anchor first.
 */
#include "TuviMediaPlayer/media_clock.h"

#include <cmath>

namespace tuvi::mediaplayer {

int64_t MediaClock::position_ms() const
{
    if (!m_running)
        return m_anchor_position_ms;
    double elapsed = static_cast<double>(m_clock.now_ms() - m_anchor_clock_ms);
    // For example, anchored at 10000 ms, with 400 ms of clock elapsed at rate 1.5, this gives
    // 10600 ms.
    return m_anchor_position_ms + std::llround(elapsed * m_rate);
}

void MediaClock::anchor()
{
    m_anchor_position_ms = position_ms();
    m_anchor_clock_ms = m_clock.now_ms();
}

void MediaClock::start()
{
    anchor();
    m_running = true;
}

void MediaClock::pause()
{
    anchor();
    m_running = false;
}

void MediaClock::set_position(int64_t ms)
{
    m_anchor_position_ms = ms;
    m_anchor_clock_ms = m_clock.now_ms();
}

void MediaClock::set_rate(double rate)
{
    anchor();
    m_rate = rate;
}

}
