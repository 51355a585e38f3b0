#pragma once

// run PAGE [--for SECONDS] [--script-timeout SECONDS] [--answer WORD]...: loads a page in a browser
// without a window and runs the loop until the page calls window.close() or SECONDS pass (10 by
// default). A script that runs --script-timeout seconds (5 by default) without returning is
// stopped with an error, so a run always ends. The page's
// console.log lines go to standard output, its script errors ("PAGE:LINE: message") to standard
// error, and its dialogs are answered from the --answer words (host_dialogs.h). Returns the exit
// status: ok after either end, failed when the page cannot be loaded, usage for bad arguments.

#include "host/verbs.h"

namespace tuvi::host {

int run_verb(Arguments arguments);

}
