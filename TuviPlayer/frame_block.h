#pragma once

// The shared frame block: a named file mapping, named by the lecture's ContentsKey and guarded by
// a named mutex of the same name, into which the page's streaming player places the picture shown
// when it is asked for a bookmark. Another program writes it; its layout (frame_block_layout.h)
// is this system's contract with that writer.
//
// Reading never looks past the bytes that are really there: a header whose pixels would reach
// past the end counts as no picture. Pure functions on bytes, plus the read of the named block
// itself. Any thread; the block's reader holds its mutex while it copies, waiting
// for it only so long.

#include "platform/image/bitmap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tuvi::player {

struct FramePicture {
    uint32_t time_ms { 0 };
    uint16_t bit_count { 0 };
    uint16_t width { 0 };
    uint16_t height { 0 };
    std::vector<uint8_t> pixels; // as in the block
};

// The picture the block's bytes hold, or nothing when it is not ready, has a depth other than 24
// or 32 bits, no pixels or a side above Bitmap::max_side, or claims more pixel bytes than there are.
std::optional<FramePicture> parse_frame_block(std::span<const uint8_t> block);

// The picture as the standard BMP file the capture leaves on disk: a 54-byte header with the
// frame's size and depth, then its pixels unchanged.
std::vector<uint8_t> frame_bmp_file(const FramePicture& frame);

// The picture as a bitmap to show and encode.
image::Bitmap frame_bitmap(const FramePicture& frame);

// Copies the picture out of the frame block named `key`, under its mutex; nothing when the block
// or its mutex is absent, the name is one no block can have, the block holds no picture (or less
// of one than its header says), or another holder keeps the mutex past frame_layout::k_mutex_wait.
std::optional<FramePicture> read_frame_block(const std::string& key);

}
