#pragma once

// velotune's command line: `velotune --rate R [--buffer-frames N] [--graph] IN.wav OUT.wav` or
// `--help`.
// Parsed once by main; a line that cannot be run throws tuvi::base::Error saying what to change.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tuvi::velotune {

struct Options {
    bool help { false };
    // Playing speed: above 1 faster, below 1 slower; 0.5 to 8.0.
    double rate { 1.0 };
    // Sample frames per buffer handed to the routine; unset means a tenth of a second.
    std::optional<std::size_t> buffer_frames;
    // Play through the media pipeline instead of calling the routine directly.
    bool graph { false };
    std::string input;
    std::string output;
};

// The arguments after the program name.
Options parse_command_line(const std::vector<std::string>& arguments);

// What --help prints.
extern const char* const k_usage;

}
