#pragma once

// The time of the media being played, in milliseconds: it runs at the playing rate while playing
// and stands while paused. Read from the loop's clock, so tests move it with a manual clock. The
// picture shown is the one whose time this clock has reached. Loop thread only.

#include "platform/loop/clock.h"

#include <cstdint>

namespace tuvi::mediaplayer {

class MediaClock {
public:
    explicit MediaClock(const loop::Clock& clock)
        : m_clock(clock)
    {
    }

    int64_t position_ms() const;
    bool running() const { return m_running; }
    double rate() const { return m_rate; }

    void start();
    void pause();
    // Jumps to the time, running on if it ran.
    void set_position(int64_t ms);
    // From now on the media moves `rate` milliseconds per millisecond of the clock.
    void set_rate(double rate);

private:
    // Takes the current position as the new starting point, so that a change applies from now.
    void anchor();

    const loop::Clock& m_clock;
    bool m_running { false };
    double m_rate { 1.0 };
    int64_t m_anchor_position_ms { 0 };
    int64_t m_anchor_clock_ms { 0 };
};

}
