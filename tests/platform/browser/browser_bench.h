#pragma once

// A browser for tests: a loop on a manual clock, a temporary folder to write small pages into,
// and the lines the pages print and the problems they report, kept in order. The folder goes
// with the bench.

#include "platform/base/text.h"
#include "platform/browser/web_browser.h"
#include "platform/loop/loop.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tuvi::test {

struct BrowserBench {
    loop::ManualClock clock;
    loop::Loop loop { clock };
    TempFolder folder;
    browser::WebBrowser browser;
    std::vector<std::string> console;
    std::vector<std::string> problems;
    int closes { 0 };

    BrowserBench()
    {
        browser.on_console_message = [this](const std::string& line) { console.push_back(line); };
        browser.on_script_error = [this](const std::string& report) { problems.push_back(report); };
        browser.on_window_close = [this] { ++closes; };
    }

    std::filesystem::path page_path(const std::string& name) const { return folder.path() / name; }

    // Writes the page and navigates to it; `query` is appended to its path as given.
    void open(const std::string& name, const std::string& html, const std::string& query = "")
    {
        folder.write(name, html);
        browser.Navigate(base::utf8_to_utf16(page_path(name).string() + query));
    }

    void exec(const std::string& script)
    {
        browser.Document()->parentWindow().execScript(base::utf8_to_utf16(script), u"JavaScript");
    }
};

using Lines = std::vector<std::string>;

}
