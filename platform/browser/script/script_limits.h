#pragma once

// How far a page's scripts may go: a script that runs too long without returning to the loop is
// stopped (a browser's slow-script stop), and each page's script heap holds at most so many bytes.
// Either way the script gets an error, reported like any other, and the page and the process go
// on. Set on the WebBrowser, which hands them to every page it loads.

#include <chrono>
#include <cstddef>

namespace tuvi::browser {

inline constexpr std::chrono::milliseconds k_default_script_run_time { 5000 };
inline constexpr size_t k_default_script_memory_bytes = size_t(256) << 20;

struct ScriptLimits {
    // Processor time of the UI thread, so time a script spends waiting (in a modal dialog, or in a
    // call that blocks) does not count.
    std::chrono::milliseconds run_time { k_default_script_run_time };
    size_t memory_bytes { k_default_script_memory_bytes };
};

}
