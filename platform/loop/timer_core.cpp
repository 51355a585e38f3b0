#include "platform/loop/loop.h"

#include "platform/loop/loop_impl.h"

namespace tuvi::loop {

TimerCore::TimerCore(Loop& loop)
    : m_loop(loop)
    , m_id(loop.m_impl->m_timers.add(*this))
{
}

TimerCore::~TimerCore()
{
    m_loop.m_impl->m_timers.remove(m_id);
}

void TimerCore::set_enabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    restart();
}

void TimerCore::set_interval_ms(int64_t interval_ms)
{
    if (interval_ms == m_interval_ms)
        return;
    m_interval_ms = interval_ms;
    restart();
}

void TimerCore::restart()
{
    TimerSet& timers = m_loop.m_impl->m_timers;
    if (m_enabled && m_interval_ms > 0)
        timers.arm(m_id, m_loop.clock().now_ms() + m_interval_ms);
    else
        timers.disarm(m_id);
}

}
