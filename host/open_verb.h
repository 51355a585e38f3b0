#pragma once

// open PAGE [--size WxH]: shows a page in a window of that size (1024x768 by default) and runs
// until the window is closed or the page calls window.close(). The window follows the page
// (title, layout at the window's size), takes the mouse and the keyboard for the page's controls,
// and shows message boxes and modal forms as modal windows. console.log lines go to standard
// output, script errors to standard error. Returns the exit status: ok when the window closes,
// failed when the page cannot be loaded or no window can be opened, usage for bad arguments.

#include "host/verbs.h"

namespace tuvi::host {

int open_verb(Arguments arguments);

}
