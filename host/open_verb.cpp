#include "host/verbs.h"

#include "host/installed_dialogs.h"
#include "host/page_size.h"
#include "host/page_window.h"
#include "host/window_dialogs.h"
#include "host/window_system.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/browser/web_browser.h"
#include "platform/loop/loop.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>

namespace tuvi::host {

namespace {

constexpr const char* k_footer = R"(
PAGE is a file path or a file:// or http:// URL; a ?query stays the page's own.
The window can be resized (the page is laid out again); closing it ends the run. A player that
goes full screen fills the screen until it leaves (Escape, or the player's own F key). Message boxes and
modal forms open as windows of their own, answered with the mouse, Enter or Escape. console.log
lines go to standard output, script errors to standard error.

Exit status: 0 the window was closed or the page closed it; 1 the page cannot be loaded or no
window can be opened (tuvi open needs an X display); 2 wrong arguments.)";

struct OpenOptions {
    std::string page;
    PageSize size;
};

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
        PageWindow content(browser, windows, close);
        content.open(options.size.width, options.size.height);
        InstalledFullScreen full_screen(content);
        // The process sleeps in the loop until the user, a timer or a socket does something; what
        // that changed is drawn before it sleeps again.
        while (!closing) {
            if (loop.run_once(-1))
                windows.service();
        }
    } catch (const base::Error& error) {
        std::cerr << "tuvi open: " << error.utf8() << std::endl;
        return k_exit_failed;
    }
    return k_exit_ok;
}

}

VerbAction setup_open_verb(CLI::App& command)
{
    auto options = std::make_shared<OpenOptions>();
    command.add_option("PAGE", options->page, "the page to show")->required();
    add_size_option(command, options->size, "the window's first size");
    command.footer(k_footer);
    return [options] { return open(*options); };
}

}
