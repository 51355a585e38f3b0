#pragma once

// setTimeout, setInterval, clearTimeout and clearInterval of a page, over its ScriptTimers.
// A timer takes a function (called with the extra arguments given after the delay) or a script
// text (run in the global scope). The callbacks live in the heap's stash, so the engine keeps
// them as long as their timer runs. A closed window starts no timers. UI thread only.

namespace tuvi::browser {

class Page;

void install_timer_functions(Page& page);

// Runs the callback of timer `id`, which has just fallen due; an error is reported.
void fire_script_timer(Page& page, int id);

}
