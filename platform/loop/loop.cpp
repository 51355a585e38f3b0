#include "platform/loop/loop.h"

#include "platform/base/error.h"
#include "platform/loop/loop_impl.h"

#include <algorithm>
#include <climits>

namespace tuvi::loop {

namespace {

thread_local Loop* t_current = nullptr;

}

Loop::Impl::Impl(Clock& clock)
    : m_clock(clock)
    , m_manual_clock(dynamic_cast<ManualClock*>(&clock))
{
    if (!m_manual_clock)
        return;
    m_replaced_advance = std::move(m_manual_clock->on_advance_to);
    m_manual_clock->on_advance_to = [this](int64_t target_ms) { advance_to(target_ms); };
}

Loop::Impl::~Impl()
{
    if (m_manual_clock)
        m_manual_clock->on_advance_to = std::move(m_replaced_advance);
}

int Loop::Impl::poll_timeout(int wait_ms) const
{
    int64_t now_ms = m_clock.now_ms();
    if (wait_ms == 0 || !m_posted.empty() || m_timers.next_due(now_ms))
        return 0;
    std::optional<int64_t> next_ms = m_timers.next_deadline();
    if (m_clock.is_manual() || !next_ms)
        return wait_ms;
    int64_t until_ms = *next_ms - now_ms;
    if (wait_ms > 0)
        until_ms = std::min<int64_t>(until_ms, wait_ms);
    return static_cast<int>(std::clamp<int64_t>(until_ms, 0, INT_MAX));
}

bool Loop::Impl::run_due_timers()
{
    // Each fired timer's next deadline lies after `now_ms`, so every timer fires at most once.
    int64_t now_ms = m_clock.now_ms();
    bool fired = false;
    while (std::optional<TimerSet::Due> due = m_timers.next_due(now_ms)) {
        m_timers.fire(due->id, m_clock.now_ms());
        fired = true;
    }
    return fired;
}

void Loop::Impl::advance_to(int64_t target_ms)
{
    m_posted.run_queued();
    while (std::optional<TimerSet::Due> due = m_timers.next_due(target_ms)) {
        // A timer left overdue by set_now() ticks at the present, not in the past.
        m_manual_clock->set_now(std::max(m_clock.now_ms(), due->deadline_ms));
        m_timers.fire(due->id, m_clock.now_ms());
        m_posted.run_queued();
    }
    if (m_clock.now_ms() < target_ms)
        m_manual_clock->set_now(target_ms);
}

Loop::Loop(Clock& clock)
    : m_clock(clock)
    , m_impl(std::make_unique<Impl>(clock))
{
    make_current();
}

Loop::Loop()
    : Loop(std::make_unique<SteadyClock>())
{
}

Loop::Loop(std::unique_ptr<SteadyClock> own_clock)
    : m_clock(*own_clock)
    , m_own_clock(std::move(own_clock))
    , m_impl(std::make_unique<Impl>(m_clock))
{
    make_current();
}

Loop::~Loop()
{
    t_current = m_previous;
}

void Loop::make_current()
{
    m_previous = t_current;
    t_current = this;
}

Loop& Loop::current()
{
    if (!t_current)
        throw base::Error("No event loop runs on this thread: create a tuvi::loop::Loop on it first.");
    return *t_current;
}

bool Loop::has_current()
{
    return t_current != nullptr;
}

void Loop::post(std::function<void()> call)
{
    m_impl->m_posted.push(std::move(call));
}

int Loop::watch_fd(int fd, unsigned events, std::function<void(unsigned events)> ready)
{
    return m_impl->m_watches.add(fd, events, std::move(ready));
}

void Loop::change_fd_events(int watch_id, unsigned events)
{
    m_impl->m_watches.change(watch_id, events);
}

void Loop::unwatch_fd(int watch_id)
{
    m_impl->m_watches.remove(watch_id);
}

void Loop::run()
{
    while (!m_impl->m_quit.exchange(false))
        run_once(-1);
}

bool Loop::run_once(int wait_ms)
{
    bool woken = false;
    bool handled = m_impl->m_watches.wait_and_dispatch(
        m_impl->m_posted.wake_fd(), m_impl->poll_timeout(wait_ms), woken);
    // Cleared before the queue runs, so a call posted meanwhile is either run now or wakes the
    // next poll.
    if (woken)
        m_impl->m_posted.clear_wake();
    handled |= m_impl->m_posted.run_queued();
    handled |= m_impl->run_due_timers();
    return handled;
}

bool Loop::run_until(const std::function<bool()>& done, int idle_limit_ms)
{
    SteadyClock real_clock;
    int64_t idle_since_ms = real_clock.now_ms();
    while (!done() && !m_impl->m_quit) {
        if (!m_clock.is_manual()) {
            run_once(-1);
            continue;
        }
        int64_t idle_left_ms = idle_limit_ms - (real_clock.now_ms() - idle_since_ms);
        if (idle_left_ms <= 0)
            break;
        if (run_once(static_cast<int>(idle_left_ms)))
            idle_since_ms = real_clock.now_ms();
    }
    return done();
}

Loop::RunEnd Loop::run_for(int64_t limit_ms)
{
    int64_t end_ms = m_clock.now_ms() + limit_ms;
    while (!m_impl->m_quit.exchange(false)) {
        if (nothing_left())
            return RunEnd::nothing_left;
        int64_t left_ms = end_ms - m_clock.now_ms();
        if (left_ms <= 0)
            return RunEnd::time_up;
        run_once(static_cast<int>(std::min<int64_t>(left_ms, INT_MAX)));
    }
    return RunEnd::quit;
}

bool Loop::nothing_left() const
{
    return m_impl->m_posted.empty() && !m_impl->m_timers.next_deadline() && m_impl->m_watches.empty();
}

void Loop::quit()
{
    m_impl->m_quit = true;
    m_impl->m_posted.wake();
}

}
