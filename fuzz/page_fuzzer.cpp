// Arbitrary bytes as a page: its charset, its outline and every script in it, run by the page
// loader with the limits a hostile page meets (a short slow-script stop, a small script heap), then
// a second of its timers on a manual clock. Whatever the page does, the run must end, within the
// heap's limit, without a crash or a sanitizer report. Dialogs are answered by a script; objects
// are looked up in a registry of the fuzzer's own, which holds none.

#include "platform/browser/page.h"
#include "platform/browser/page_charset.h"
#include "platform/browser/page_outline.h"
#include "platform/loop/loop.h"
#include "platform/ui/scripted_dialogs.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace tuvi;

namespace {

constexpr browser::ScriptLimits k_limits { std::chrono::milliseconds(20), size_t(32) << 20 };

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::path registry = std::filesystem::temp_directory_path()
        / ("tuvi-page-fuzzer-" + std::to_string(getpid()) + ".db");
    setenv("TUVI_REGISTRY", registry.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    loop::ManualClock clock;
    loop::Loop loop(clock);
    ui::ScriptedDialogs dialogs;
    ui::DialogService* previous = ui::set_dialog_service(&dialogs);
    {
        browser::PageHost host;
        host.console_line = [](const std::string&) {};
        host.problem = [](const std::string&) {};
        host.fetch_limit = std::chrono::milliseconds(100);
        host.script_limits = k_limits;
        browser::Page page(browser::parse_address("/nonexistent/fuzzed page.html"), host);
        std::string text = browser::page_text_utf8(std::string_view(reinterpret_cast<const char*>(data), size), "");
        page.load(browser::outline_page(text));
        clock.advance(1000);
        if (page.heap().memory_in_use() > k_limits.memory_bytes)
            std::abort();
    }
    ui::set_dialog_service(previous);
    return 0;
}
