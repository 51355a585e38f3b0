#include "host/open_verb.h"

#include "host/installed_dialogs.h"
#include "host/page_size.h"
#include "host/page_window.h"
#include "host/window_dialogs.h"
#include "host/window_system.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/browser/web_browser.h"
#include "platform/loop/loop.h"

#include <iostream>
#include <optional>
#include <string>

namespace tuvi::host {

namespace {

constexpr const char* k_usage = "usage: tuvi open PAGE [--size WxH]\n"
                                "  PAGE is a file path or a file:// or http:// URL; a ?query stays the page's own.\n"
                                "  --size WxH   the window's first size in pixels (default 1024x768)\n";

struct OpenOptions {
    std::string page;
    PageSize size;
};

std::optional<OpenOptions> parse(Arguments arguments)
{
    OpenOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--size" && i + 1 < arguments.size()) {
            std::optional<PageSize> size = parse_page_size(arguments[++i]);
            if (!size) {
                std::cerr << "tuvi open: --size takes WIDTHxHEIGHT in pixels, like 1024x768, not \"" << arguments[i]
                          << "\"\n";
                return std::nullopt;
            }
            options.size = *size;
        } else if (argument.starts_with("--") || !options.page.empty()) {
            std::cerr << "tuvi open: unexpected argument \"" << argument << "\"\n";
            return std::nullopt;
        } else {
            options.page = argument;
        }
    }
    if (options.page.empty()) {
        std::cerr << "tuvi open: no page given\n";
        return std::nullopt;
    }
    return options;
}

int open(const OpenOptions& options)
{
    loop::Loop loop;
    bool closing = false;
    auto close = [&] {
        closing = true;
        loop.post([] {});
    };
    try {
        WindowSystem windows(loop);
        WindowDialogs dialogs(windows);
        InstalledDialogs installed(dialogs);
        browser::WebBrowser browser;
        browser.on_window_close = close;
        browser.set_bounds(0, 0, options.size.width, options.size.height);
        browser.Navigate(base::utf8_to_utf16(options.page));
        PageWindow content(browser, close);
        windows.open(content, options.size.width, options.size.height, true, false);
        // The process sleeps in the loop until the user, a timer or a socket does something; what
        // that changed is drawn before it sleeps again.
        while (!closing) {
            if (loop.run_once(-1))
                windows.service();
        }
    } catch (const base::Error& error) {
        std::cerr << "tuvi open: " << base::ansi_to_utf8(error.message()) << std::endl;
        return k_exit_failed;
    }
    return k_exit_ok;
}

}

int open_verb(Arguments arguments)
{
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::cout << k_usage;
        return k_exit_ok;
    }
    std::optional<OpenOptions> options = parse(arguments);
    if (!options) {
        std::cerr << k_usage;
        return k_exit_usage;
    }
    return open(*options);
}

}
