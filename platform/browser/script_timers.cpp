#include "platform/browser/script_timers.h"

#include <algorithm>

namespace tuvi::browser {

ScriptTimers::ScriptTimers()
    : m_loop(loop::Loop::current())
{
}

int ScriptTimers::add(int64_t delay_ms, bool repeat)
{
    int id = ++m_last_id;
    auto core = std::make_unique<loop::TimerCore>(m_loop);
    core->on_tick = [this, id] { fire(id); };
    core->set_interval_ms(std::max<int64_t>(delay_ms, 1));
    core->set_enabled(true);
    m_timers[id] = Entry { std::move(core), repeat };
    return id;
}

void ScriptTimers::remove(int id)
{
    m_timers.erase(id);
}

void ScriptTimers::clear()
{
    m_timers.clear();
}

void ScriptTimers::fire(int id)
{
    auto found = m_timers.find(id);
    if (found == m_timers.end())
        return;
    if (!found->second.repeat)
        m_timers.erase(found);
    if (on_due)
        on_due(id);
}

}
