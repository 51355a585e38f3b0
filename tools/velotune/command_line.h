#pragma once

// velotune's command line, in the habits of sox and soundstretch:
// `velotune -r R [-b N] [--quality=Q] IN OUT`, with --rate=R and --buffer-frames=N forms, `-` for standard
// input or output, --help and --version. Parsed once by main (getopt_long); a line that cannot be
// run throws tuvi::base::Error saying what to change.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tuvi::velotune {

// Sample frames per buffer that --buffer-frames accepts at most: more would only cost memory.
inline constexpr std::size_t k_max_buffer_frames = 10'000'000;

// Which of the speed filter's routines stretches: the fixed-position overlap-add the filter plays
// by default, or the waveform-similarity one of higher quality.
enum class Quality { standard, high };

struct Options {
    bool help { false };
    bool version { false };
    // Playing speed: above 1 faster, below 1 slower; 0.5 to 8.0.
    double rate { 1.0 };
    // Sample frames per buffer handed to the routine; unset means a tenth of a second.
    std::optional<std::size_t> buffer_frames;
    // Play through the media pipeline instead of calling the routine directly.
    bool graph { false };
    Quality quality { Quality::standard };
    // File paths; "-" is standard input or output.
    std::string input;
    std::string output;
};

// The arguments after the program name.
Options parse_command_line(const std::vector<std::string>& arguments);

// What --help prints.
extern const char* const k_usage;

}
