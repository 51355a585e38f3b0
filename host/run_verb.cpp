#include "host/run_verb.h"

#include "host/host_dialogs.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/browser/web_browser.h"
#include "platform/loop/loop.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace tuvi::host {

namespace {

constexpr double k_default_seconds = 10;

struct RunOptions {
    std::string page;
    double seconds { k_default_seconds };
    double script_seconds { browser::k_default_script_run_time.count() / 1000.0 };
    std::vector<std::string> answers;
};

constexpr const char* k_usage = "usage: tuvi run PAGE [--for SECONDS] [--script-timeout SECONDS] [--answer WORD]...\n"
                                "  PAGE is a file path or a file:// or http:// URL; a ?query stays the page's own.\n"
                                "  --for SECONDS   end the run after SECONDS (default 10) unless the page closes first\n"
                                "  --script-timeout SECONDS\n"
                                "                  stop a script that runs SECONDS (default 5) without returning\n"
                                "  --answer WORD   answer the next dialog: ok, cancel, yes, no, or the name of one of\n"
                                "                  a dialog's radio buttons or buttons; repeat for later dialogs\n";

std::optional<double> seconds_of(const std::string& text)
{
    try {
        size_t used = 0;
        double seconds = std::stod(text, &used);
        if (used == text.size() && std::isfinite(seconds) && seconds > 0)
            return seconds;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The options, or nothing after printing what is wrong.
std::optional<RunOptions> parse(Arguments arguments)
{
    RunOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        bool has_value = i + 1 < arguments.size();
        if (argument == "--for" && has_value) {
            std::optional<double> seconds = seconds_of(arguments[++i]);
            if (!seconds) {
                std::cerr << "tuvi run: --for takes a number of seconds above 0, not \"" << arguments[i] << "\"\n";
                return std::nullopt;
            }
            options.seconds = *seconds;
        } else if (argument == "--script-timeout" && has_value) {
            std::optional<double> seconds = seconds_of(arguments[++i]);
            if (!seconds) {
                std::cerr << "tuvi run: --script-timeout takes a number of seconds above 0, not \"" << arguments[i]
                          << "\"\n";
                return std::nullopt;
            }
            options.script_seconds = *seconds;
        } else if (argument == "--answer" && has_value) {
            options.answers.push_back(arguments[++i]);
        } else if (argument.starts_with("--") || !options.page.empty()) {
            std::cerr << "tuvi run: unexpected argument \"" << argument << "\"\n";
            return std::nullopt;
        } else {
            options.page = argument;
        }
    }
    if (options.page.empty()) {
        std::cerr << "tuvi run: no page given\n";
        return std::nullopt;
    }
    return options;
}

// Installs a dialog service for as long as it lives.
class InstalledDialogs {
public:
    explicit InstalledDialogs(ui::DialogService& service)
        : m_previous(ui::set_dialog_service(&service))
    {
    }
    ~InstalledDialogs() { ui::set_dialog_service(m_previous); }
    InstalledDialogs(const InstalledDialogs&) = delete;
    InstalledDialogs& operator=(const InstalledDialogs&) = delete;

private:
    ui::DialogService* m_previous { nullptr };
};

int run(const RunOptions& options)
{
    loop::Loop loop;
    HostDialogs dialogs(options.answers, std::cout, std::cerr);
    InstalledDialogs installed(dialogs);

    loop::TimerCore deadline(loop);
    deadline.on_tick = [&loop] { loop.quit(); };
    deadline.set_interval_ms(static_cast<int64_t>(std::ceil(options.seconds * 1000)));
    deadline.set_enabled(true);

    browser::WebBrowser browser;
    browser::ScriptLimits limits;
    limits.run_time = std::chrono::milliseconds(static_cast<int64_t>(std::ceil(options.script_seconds * 1000)));
    browser.set_script_limits(limits);
    browser.on_window_close = [&loop] { loop.quit(); };
    try {
        browser.Navigate(base::utf8_to_utf16(options.page));
    } catch (const base::Error& error) {
        std::cerr << "tuvi run: " << base::ansi_to_utf8(error.message()) << std::endl;
        return k_exit_failed;
    }
    loop.run();
    return k_exit_ok;
}

}

int run_verb(Arguments arguments)
{
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::cout << k_usage;
        return k_exit_ok;
    }
    std::optional<RunOptions> options = parse(arguments);
    if (!options) {
        std::cerr << k_usage;
        return k_exit_usage;
    }
    return run(*options);
}

}
