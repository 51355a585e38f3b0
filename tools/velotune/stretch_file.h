#pragma once

// velotune's work: reads a WAV file buffer by buffer, feeds every buffer through one
// TimeScaleState as the speed filter feeds its media samples, and writes the concatenated outputs
// to a WAV file of the same format. Called once by main. Failures throw tuvi::base::Error; the
// output file then does not appear.

#include "tools/velotune/command_line.h"

#include <ostream>
#include <string>

namespace tuvi::velotune {

// Files longer than this (in seconds of audio) show a progress bar when `terminal` is true.
inline constexpr int k_progress_seconds = 60;

// Refuses a file of `path` with other than one or two channels, as the routine stretches only those.
void check_channel_count(int channels, const std::string& path);

// `progress` receives the progress bar when `terminal` says that it is a terminal.
void stretch_file(const Options& options, std::ostream& progress, bool terminal);

}
