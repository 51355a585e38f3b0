#pragma once

// ratewriter's command line and work: `ratewriter RATE [--hold]` sets the rate of the speed
// filter's rate block the way its outside writer does, keeping the base word it finds;
// `ratewriter --show` prints the rate and the nine words. Opening the block keeps it alive while
// the command runs; --hold keeps it until the process is interrupted. Called once by main on its
// only thread; a line that cannot be run throws tuvi::base::Error saying what to change.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tuvi::ratewriter {

struct Command {
    bool help { false };
    bool show { false };
    bool hold { false };
    // The rate in tenths, 5 to 80, when one is to be written.
    std::optional<int> tenths;
};

Command parse_command_line(const std::vector<std::string>& arguments);

// Runs the command; `wait` is called to hold the block (it returns when interrupted).
void run(const Command& command, std::ostream& out, std::ostream& notes, const std::function<void()>& wait);

extern const char* const k_usage;

}
