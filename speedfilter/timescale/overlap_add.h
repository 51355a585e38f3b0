#pragma once

// Adds one windowed segment into the output work of the time-scale routine, for 8-bit and for
// 16-bit samples. Called by TimeScaleState::StretchSamples on its caller's thread; the buffers are
// the routine's planar per-channel work buffers, one sample per frame.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tuvi::timescale {

// Frames per channel between consecutive segments, on the input and on the output alike.
inline constexpr std::size_t k_hop_length = 1000;

// For i in [0, window.size()) and each present channel: the input sample at input_position + i,
// times window[i], truncated toward zero, is added to the output sample at output_position + i and
// the sum is clamped to the sample range (8-bit: 0..255 unsigned; 16-bit: -32768..32767), because
// the output has the sample width and no wider accumulator. Then output_position grows by hop.
// Channel 1 is absent (null input1 and output1) for mono.
void OverlapAddSegment(std::size_t input_position, std::size_t& output_position,
                       std::span<const double> window, std::size_t hop,
                       const std::uint8_t* input0, const std::uint8_t* input1,
                       std::uint8_t* output0, std::uint8_t* output1);
void OverlapAddSegment(std::size_t input_position, std::size_t& output_position,
                       std::span<const double> window, std::size_t hop,
                       const std::int16_t* input0, const std::int16_t* input1,
                       std::int16_t* output0, std::int16_t* output1);

}
