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

// A clock that stands still until advance(). The loop that uses it installs m_on_advance_to so
// that advance() can fire every timer that falls due on the way, in deadline order, with now_ms()
// reading each timer's own deadline while it runs.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t start_ms = 0)
        : m_now_ms(start_ms)
    {
    }

    int64_t now_ms() const override { return m_now_ms; }
    bool is_manual() const override { return true; }

    // Moves time forward by ms milliseconds (ms >= 0), firing due timers on the way.
    void advance(int64_t ms);

    // Set by the loop: runs everything due up to the target time, moving the clock with set_now().
    std::function<void(int64_t target_ms)> on_advance_to;
    void set_now(int64_t ms) { m_now_ms = ms; }

private:
    int64_t m_now_ms { 0 };
};

}
