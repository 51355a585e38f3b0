#include "host/run_verb.h"

#include "host/host_dialogs.h"
#include "host/installed_dialogs.h"
#include "host/run_watchdog.h"
#include "host/screenshot.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/text.h"
#include "platform/browser/web_browser.h"
#include "platform/loop/loop.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>

namespace tuvi::host {

namespace {

// The help's footer; %lld is the watchdog's grace in seconds.
constexpr const char* k_footer = R"(
PAGE is a file path or a file:// or http:// URL; a ?query stays the page's own.
console.log lines go to standard output (those of pages the page's controls load themselves as
"NAME: line"); script errors and load problems ("PAGE:LINE: message") and the end of a run by
--for go to standard error.

The run ends when the page calls window.close(), when nothing is left that could still happen (no
timer, no open socket, no load in flight, no dialog: a static page ends at once, its screenshot
taken), or after --for SECONDS, whichever comes first. Pages whose controls keep timers run until
they close or --for ends them.

Exit status: 0 the page closed its window, had nothing left to do, or --for ended the run; 1 the page cannot be loaded;
2 wrong arguments; 3 the page reported an error: an uncaught script error, or a control that
cannot be created (a class that is not registered: tuvi register LIB registers a library's);
4 the page kept the run busy (a script, a control or a load) past --for and %lld s of grace: the
run was cut off there, without a screenshot.)";

}

int run_page(const RunOptions& options)
{
    const auto run_time = std::chrono::milliseconds(static_cast<int64_t>(std::ceil(options.seconds * 1000)));
    std::optional<RunWatchdog> watchdog(std::in_place, run_time);
    loop::Loop loop;
    HostDialogs dialogs(options.answers, std::cout, std::cerr);
    InstalledDialogs installed(dialogs);

    // The page's own lines stay bare; those of pages the page's controls load are named.
    browser::set_console_sink([](const std::string& page_name, const std::string& line) {
        std::cout << page_name << ": " << line << std::endl;
    });
    bool reported = false;
    browser::WebBrowser browser;
    browser::ScriptLimits limits;
    limits.run_time = std::chrono::milliseconds(static_cast<int64_t>(std::ceil(options.script_seconds * 1000)));
    browser.set_script_limits(limits);
    browser.on_console_message = [](const std::string& line) { std::cout << line << std::endl; };
    browser.on_window_close = [&loop] { loop.quit(); };
    browser.on_script_error = [&reported](const std::string& report) {
        reported = true;
        std::cerr << report << std::endl;
    };
    try {
        browser.Navigate(base::utf8_to_utf16(options.page));
    } catch (const base::Error& error) {
        std::cerr << "tuvi run: " << error.utf8() << std::endl;
        return k_exit_failed;
    }
    if (loop.run_for(run_time.count()) == loop::Loop::RunEnd::time_up)
        std::cerr << "tuvi run: " << options.seconds << " s passed (--for) without window.close(); the run ends."
                  << std::endl;
    watchdog.reset(); // the page has given the thread back: the run ended in time
    if (!options.screenshot.empty()) {
        try {
            write_screenshot(browser, options.size, options.screenshot);
        } catch (const base::Error& error) {
            std::cerr << "tuvi run: " << error.utf8() << std::endl;
            return k_exit_failed;
        }
    }
    return reported ? k_exit_page_error : k_exit_ok;
}

VerbAction setup_run_verb(CLI::App& command)
{
    auto options = std::make_shared<RunOptions>();
    command.add_option("PAGE", options->page, "the page to run")->required();
    command.add_option("--for", options->seconds, "end the run after SECONDS unless the page closes first\n"
               "                              or has nothing left to do")
        ->option_text("SECONDS (default 10)")
        ->check(CLI::Range(0.001, 31536000.0));
    command.add_option("--script-timeout", options->script_seconds,
               "stop a script that runs SECONDS without returning")
        ->option_text("SECONDS (default 5)")
        ->check(CLI::Range(0.001, 31536000.0));
    command.add_option("--answer", options->answers,
               "answer the next dialog: ok, cancel, yes, no or the name\n"
               "                              of one of its buttons; repeat for later dialogs")
        ->option_text("WORD")
        ->allow_extra_args(false);
    command.add_option("--screenshot", options->screenshot, "when the run ends, draw the page and write it as a PNG")
        ->option_text("FILE.png");
    add_size_option(command, options->size, "the viewport of the screenshot");
    command.footer(base::format(k_footer,
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(RunWatchdog::k_grace).count())));
    return [options] { return run_page(*options); };
}

}
