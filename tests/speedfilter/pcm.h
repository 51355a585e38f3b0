#pragma once

// Building PCM byte buffers from samples and reading them back, for the time-scale tests.

#include "speedfilter/timescale/time_scale_state.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tuvi::timescale::test {

// Interleaved samples of one width (8-bit: 0..255, 16-bit: -32768..32767) as little-endian bytes.
std::vector<std::uint8_t> to_bytes(std::span<const int> samples, int bits_per_sample);
std::vector<int> to_samples(std::span<const std::uint8_t> bytes, int bits_per_sample);

// `frames` frames of every channel holding `value`.
std::vector<std::uint8_t> constant(std::size_t frames, int channels, int bits_per_sample, int value);

// Deterministic noise over the whole sample range, different for every seed.
std::vector<std::uint8_t> noise(std::size_t frames, int channels, int bits_per_sample,
                                std::uint32_t seed);

// One StretchSamples call of either routine with room for all it can produce; returns the bytes
// it produced (empty when the buffer passed unchanged).
template <typename Routine>
std::vector<std::uint8_t> stretch_all(Routine& state, int channels, int bits_per_sample,
                                      std::span<const std::uint8_t> input)
{
    const std::size_t frame_bytes = static_cast<std::size_t>(channels * bits_per_sample / 8);
    std::vector<std::uint8_t> output(state.OutputFramesNeeded(input.size() / frame_bytes) * frame_bytes);
    const Stretch result = state.StretchSamples(channels, bits_per_sample, input, output);
    output.resize(result.output_bytes);
    return output;
}

}
