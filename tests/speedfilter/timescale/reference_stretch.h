#pragma once

// The time-scale arithmetic written out step by step, with nothing kept for speed: fresh work
// buffers every call, the window computed for every placement, carried arrays replaced by new
// ones, output of any length. The tests hold the optimized routine to it bit for bit.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tuvi::timescale::test {

struct ReferenceState {
    double rate { 1.0 };
    double phase { 0.0 };
    std::size_t carry_length { 0 };
    // Per channel; samples as integers of the stream's width.
    std::vector<int> carried_input[2];
    std::vector<int> pending_output[2];
};

void reference_set_rate(ReferenceState& state, double rate);

// The output bytes, or nothing when the buffer passes unchanged.
std::optional<std::vector<std::uint8_t>> reference_stretch(ReferenceState& state, int channels,
                                                           int bits_per_sample,
                                                           std::span<const std::uint8_t> input);

}
