#pragma once

// run PAGE [--for SECONDS] [--answer WORD]... [--screenshot FILE.png [--size WxH]]: loads a page
// in a browser without a window and runs the loop until the page calls window.close() or SECONDS
// pass (10 by default). The page's console.log lines go to standard output, its script errors
// ("PAGE:LINE: message") to standard error, and its dialogs are answered from the --answer words
// (host_dialogs.h). With --screenshot the page is drawn as it stands when the run ends and
// written as a PNG (screenshot.h). Returns the exit status: ok after either end, failed when the
// page cannot be loaded or the screenshot not written, usage for bad arguments.

#include "host/verbs.h"

namespace tuvi::host {

int run_verb(Arguments arguments);

}
