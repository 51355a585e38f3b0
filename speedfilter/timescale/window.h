#pragma once

// The raised-cosine window that shapes every overlap-added segment. It depends only on the segment
// length, so the routine computes it once and shares it read-only between all streams and threads.

#include <array>
#include <cstddef>
#include <span>

namespace tuvi::timescale {

// Frames per channel in one analysis segment (45.35 ms at 44100 Hz).
inline constexpr std::size_t k_segment_length = 2000;

// Fills `window` with window.size() points of a raised cosine that never reaches exactly 0 or 1,
// so that two placements overlapping by half add up to a gain just above 1.
void MakeWindow(std::span<double> window);

// The window of one segment, computed on first use.
const std::array<double, k_segment_length>& SegmentWindow();

}
