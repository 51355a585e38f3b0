#pragma once

// The layout of the shared frame block, the contract between the page's streaming player (which
// writes it) and the player control (which reads it), written once for the reader and the writer
// in frame_block.cpp and for tests that lay out blocks no writer of ours makes. All values
// little-endian:
//
//     0   2  FrameReady     nonzero when a picture is present
//     268 4  FrameTimeMs    unsigned media time of the picture, milliseconds
//     272 2  FrameBitCount  bits per pixel: 24 or 32
//     276 2  FrameWidth
//     278 2  FrameHeight
//     280 .. pixels         rows bottom-up, FrameWidth x FrameHeight x (FrameBitCount / 8) bytes,
//                           no row padding; B, G, R (and a fourth byte ignored) per pixel

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tuvi::contracts::frame_layout {

inline constexpr size_t k_ready_at = 0;
inline constexpr size_t k_time_at = 268;
inline constexpr size_t k_bit_count_at = 272;
inline constexpr size_t k_width_at = 276;
inline constexpr size_t k_height_at = 278;
inline constexpr size_t k_header_size = 280;

// How long either side waits for the block's mutex. The writer holds it for the copy of one
// picture (milliseconds even at 4K); a holder past this is stuck or hostile, and both sides run on
// a UI thread that must not freeze with it.
inline constexpr std::chrono::milliseconds k_mutex_wait { 250 };

inline uint32_t load(const uint8_t* at, size_t size)
{
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= uint32_t(at[i]) << (8 * i);
    return value;
}

inline void store(uint8_t* at, uint32_t value, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

}
