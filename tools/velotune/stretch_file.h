#pragma once

// velotune's work: reads a sound file in blocks of at least 256 KiB, feeds it buffer by buffer
// through one routine (TimeScaleState, or SimilarityStretch for --quality=high) as the speed filter
// feeds its media samples, and writes the outputs to the output file in blocks as well; 16-bit
// samples are copied only by libsndfile and the routine. A file, unlike a stream, ends: the output holds round(input frames / rate) frames.
// The filter's routine carries its last input (up to one segment) and lags or leads that length
// by up to a hop; so the output is held back to the length the input read so far allows, and
// after the last buffer silence is fed through the routine until the carried tail has been
// stretched out to the full length. Up to where that tail begins, the output is byte for byte the
// routine's. Called once by main. Failures throw tuvi::base::Error; the output then does not
// appear.

#include "tools/velotune/command_line.h"

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace tuvi::velotune {

// Files longer than this (in seconds of audio) show a progress bar when `terminal` is true.
inline constexpr int k_progress_seconds = 60;

// The default buffer: a tenth of a second, as a media sample of the filter holds, but never more
// than this many frames, whatever sample rate a file declares.
inline constexpr std::size_t k_max_default_buffer_frames = std::size_t { 1 } << 20;

// `progress` receives the progress bar when `terminal` says that it is a terminal.
void stretch_file(const Options& options, std::ostream& progress, bool terminal);

// Frames per buffer for a file at `sample_rate` when the command line names none.
std::size_t default_buffer_frames(int sample_rate);

// The frames the output of `input_frames` holds at `rate`: round(input_frames / rate).
std::int64_t output_length(std::int64_t input_frames, double rate);

}
