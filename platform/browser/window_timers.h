#pragma once

// setTimeout, setInterval, clearTimeout and clearInterval of a page, over its ScriptTimers.
// A timer takes a function (called with the extra arguments given after the delay) or a script
// text (run in the global scope). The callbacks are held here, so the engine keeps them as long
// as their timer runs. A closed window starts no timers. UI thread only.

#include "platform/browser/script/native_call.h"
#include "platform/browser/script/script_value.h"
#include "platform/browser/script_timers.h"

#include <map>
#include <vector>

namespace tuvi::browser {

class Page;

class WindowTimers {
public:
    explicit WindowTimers(Page& page);
    WindowTimers(const WindowTimers&) = delete;
    WindowTimers& operator=(const WindowTimers&) = delete;

    // Makes the four functions globals of the page's heap.
    void install();
    // Stops every timer (window.close()).
    void clear() { m_timers.clear(); }

private:
    // What a timer runs: a function or a script text, and the function's arguments.
    struct Callback {
        ScriptRef call;
        std::vector<ScriptRef> args;
    };

    static void set_timeout(NativeCall& call);
    static void set_interval(NativeCall& call);
    static void clear_timer(NativeCall& call);
    static void start(NativeCall& call, bool repeat);
    // Runs the callback of timer `id`, which has just fallen due; an error is reported.
    void fire(int id);

    Page& m_page;
    ScriptTimers m_timers;
    std::map<int, Callback> m_callbacks;
};

}
