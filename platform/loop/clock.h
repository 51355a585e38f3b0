#pragma once

// Where every timer of the loop reads the time. Real runs use SteadyClock; tests use ManualClock
// and move time on by hand, so no test waits for a timer.

#include <cstdint>
#include <functional>

namespace tuvi::loop {

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary fixed start; never goes backwards.
    virtual int64_t now_ms() const = 0;

    // True when time moves only by advance(): the loop must not wait for a deadline to pass.
    virtual bool is_manual() const = 0;
};

class SteadyClock final : public Clock {
public:
    int64_t now_ms() const override;
    bool is_manual() const override { return false; }
};

// A clock that stands still until advance(). The loop that uses it installs on_advance_to so
// that advance() can fire every timer that falls due on the way, in deadline order (ties in the
// order the timers were created), with now_ms() reading each timer's own deadline while it runs:
// advance(1000) on a 250 ms timer gives 4 ticks. advance() runs the loop's posted calls too, those
// waiting when it starts and those each tick posts, before time moves on to the next deadline, as
// if the loop had been running all along; it does not poll file descriptors.
//
// set_now() alone moves time without firing anything, as if the loop had been busy meanwhile:
// the loop's next round sees each overdue timer tick once.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t start_ms = 0)
        : m_now_ms(start_ms)
    {
    }

    int64_t now_ms() const override { return m_now_ms; }
    bool is_manual() const override { return true; }

    // Moves time forward by ms milliseconds, firing due timers on the way. Time never goes
    // backwards: a negative ms counts as 0 (which still fires what is already due).
    void advance(int64_t ms);

    // Set by the loop: runs everything due up to the target time, moving the clock with set_now().
    std::function<void(int64_t target_ms)> on_advance_to;
    void set_now(int64_t ms) { m_now_ms = ms; }

private:
    int64_t m_now_ms { 0 };
};

}
