#pragma once

// The setTimeout and setInterval timers of one window, on the clock of the loop that was
// current when it was made. Ids count up from 1 and are never reused within the window. A due
// timer calls on_due(id); a one-shot timer is gone by then, so clearing it there is harmless.
// A delay below 1 ms counts as 1 ms: a timer of the loop needs an interval to tick. Destroying
// the set, or clear(), stops every timer. UI thread only.

#include "platform/loop/loop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace tuvi::browser {

class ScriptTimers {
public:
    ScriptTimers();

    int add(int64_t delay_ms, bool repeat);
    // An unknown id is ignored, as clearTimeout ignores one.
    void remove(int id);
    void clear();
    bool contains(int id) const { return m_timers.contains(id); }

    std::function<void(int id)> on_due;

private:
    struct Entry {
        std::unique_ptr<loop::TimerCore> core;
        bool repeat { false };
    };

    void fire(int id);

    loop::Loop& m_loop;
    std::map<int, Entry> m_timers;
    int m_last_id { 0 };
};

}
