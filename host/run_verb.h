#pragma once

// run PAGE [--for SECONDS] [--script-timeout SECONDS] [--answer WORD]...: loads a page in a browser
// without a window and runs the loop until the page calls window.close() or SECONDS pass (10 by
// default; the end is announced on standard error). A script that runs --script-timeout seconds
// (5 by default) without returning is stopped with an error, so a run always ends. The page's console.log lines go to standard output (those of
// pages its controls load in browsers of their own as "NAME: line", NAME that page's file name),
// its script errors and load problems ("PAGE:LINE: message") to standard error, and its dialogs
// are answered from the --answer words (host_dialogs.h). With --screenshot FILE.png [--size WxH]
// the page is drawn as it stands when the run ends and written as a PNG (screenshot.h). The exit
// status: ok after either end, page_error when the page reported any problem, failed when the page
// cannot be loaded or the screenshot not written, usage for bad arguments, cut_off when the page
// kept the run busy past SECONDS and the watchdog's grace (run_watchdog.h).

#include "host/page_size.h"
#include "host/verbs.h"

#include <string>
#include <vector>

namespace tuvi::host {

struct RunOptions {
    std::string page;
    double seconds { 10 };
    double script_seconds { 5 };
    std::vector<std::string> answers;
    std::string screenshot;
    PageSize size;
};

// Runs the page as the options say; returns the exit status.
int run_page(const RunOptions& options);

}
