#pragma once

// The timer component of a form: while Enabled (the default) it raises OnTimer every Interval
// milliseconds (1000 by default; 0 or below never ticks), on the clock of the loop that was
// current when it was made. Ticks arrive only while that loop runs, never inside another call,
// and stop for good when the timer is destroyed, which its owner does when it goes. Enabling it
// or changing the interval starts a full interval from now. A tick handler may disable, change or
// destroy its own timer. UI thread only.

#include "platform/loop/loop.h"
#include "platform/ui/component.h"

#include <functional>

namespace tuvi::ui {

class Timer : public Component {
public:
    // Needs a current loop (tuvi::loop::Loop::current(), which throws when there is none).
    explicit Timer(Component* owner = nullptr);

    bool enabled() const { return m_core.enabled(); }
    void set_enabled(bool enabled) { m_core.set_enabled(enabled); }

    int interval() const { return static_cast<int>(m_core.interval_ms()); }
    void set_interval(int interval_ms) { m_core.set_interval_ms(interval_ms); }

    std::function<void()> on_timer;

private:
    loop::TimerCore m_core;
};

}
