#include "platform/loop/timer_set.h"

#include "platform/loop/loop.h"

namespace tuvi::loop {

int TimerSet::add(TimerCore& timer)
{
    int id = ++m_last_id;
    m_entries[id].timer = &timer;
    return id;
}

void TimerSet::remove(int id)
{
    m_entries.erase(id);
}

void TimerSet::arm(int id, int64_t deadline_ms)
{
    if (auto it = m_entries.find(id); it != m_entries.end())
        it->second.deadline_ms = deadline_ms;
}

void TimerSet::disarm(int id)
{
    if (auto it = m_entries.find(id); it != m_entries.end())
        it->second.deadline_ms.reset();
}

std::optional<TimerSet::Due> TimerSet::next_due(int64_t limit_ms) const
{
    std::optional<Due> best;
    for (const auto& [id, entry] : m_entries) {
        if (!entry.deadline_ms || *entry.deadline_ms > limit_ms)
            continue;
        // Strictly earlier only: on a tie the first in creation order stays.
        if (!best || *entry.deadline_ms < best->deadline_ms)
            best = Due { id, *entry.deadline_ms };
    }
    return best;
}

std::optional<int64_t> TimerSet::next_deadline() const
{
    std::optional<int64_t> earliest;
    for (const auto& [id, entry] : m_entries) {
        if (entry.deadline_ms && (!earliest || *entry.deadline_ms < *earliest))
            earliest = entry.deadline_ms;
    }
    return earliest;
}

void TimerSet::fire(int id, int64_t now_ms)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    TimerCore& timer = *it->second.timer;
    // The next interval starts at this tick, however late it is: ticks never pile up.
    it->second.deadline_ms = now_ms + timer.interval_ms();
    // A copy, because the handler may destroy the timer and with it on_tick.
    std::function<void()> tick = timer.on_tick;
    if (tick)
        tick();
}

}
