#include "platform/browser/window_timers.h"

#include "platform/browser/page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace tuvi::browser {

namespace {

// The longest delay a timer takes, as browsers hold it: about 24.8 days.
constexpr double k_longest_delay_ms = 2147483647.0;

int64_t delay_at(const NativeCall& call, size_t index)
{
    double delay = call.number(index, 0);
    if (std::isnan(delay) || delay < 0)
        return 0;
    return static_cast<int64_t>(std::min(delay, k_longest_delay_ms));
}

}

WindowTimers::WindowTimers(Page& page)
    : m_page(page)
{
    m_timers.on_due = [this](int id) { fire(id); };
}

void WindowTimers::install()
{
    ScriptHeap& heap = m_page.heap();
    ScriptRef window = heap.global_object();
    heap.define_function(window, "setTimeout", set_timeout, k_any_arguments);
    heap.define_function(window, "setInterval", set_interval, k_any_arguments);
    heap.define_function(window, "clearTimeout", clear_timer, 1);
    heap.define_function(window, "clearInterval", clear_timer, 1);
}

void WindowTimers::set_timeout(NativeCall& call)
{
    start(call, false);
}

void WindowTimers::set_interval(NativeCall& call)
{
    start(call, true);
}

void WindowTimers::start(NativeCall& call, bool repeat)
{
    Page& page = Page::of(call);
    if (!call.is_callable(0) && !call.is_string(0))
        call.fail(std::string(repeat ? "setInterval" : "setTimeout") + " takes a function or a script text.");
    if (page.closed()) {
        call.give(0);
        return;
    }
    WindowTimers& timers = page.timers();
    int id = timers.m_timers.add(delay_at(call, 1), repeat);
    Callback& callback = timers.m_callbacks[id];
    callback.call = call.keep(0);
    for (size_t i = 2; i < call.count(); ++i)
        callback.args.push_back(call.keep(i));
    call.give(id);
}

void WindowTimers::clear_timer(NativeCall& call)
{
    if (!call.is_number(0))
        return;
    int id = call.integer(0);
    if (id <= 0)
        return;
    WindowTimers& timers = Page::of(call).timers();
    timers.m_timers.remove(id);
    timers.m_callbacks.erase(id);
}

void WindowTimers::fire(int id)
{
    auto found = m_callbacks.find(id);
    if (found == m_callbacks.end())
        return;
    Callback callback = found->second;
    if (!m_timers.contains(id))
        m_callbacks.erase(found);
    if (m_page.heap().is_string(callback.call))
        m_page.run(m_page.heap().script_text(callback.call), m_page.name() + " (timer)", 1);
    else
        m_page.call(callback.call, callback.args, m_page.name(), 0);
}

}
