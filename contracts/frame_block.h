#pragma once

// The shared frame block: a named file mapping, named by the lecture's ContentsKey and guarded by
// a named mutex of the same name, into which the page's streaming player places the picture shown
// when it is asked for a bookmark, and from which the player control reads it when the page's 403
// report arrives. The writer and the reader are in different programs; the layout
// (frame_block_layout.h) is the contract between them, and both sides are here.
//
// Reading never looks past the bytes that are really there: a header whose pixels would reach
// past the end counts as no picture. Writing puts the picture in at 24 bits, rows bottom-up, with
// the ready flag set last so that a reader never takes half a picture for a whole one. Either
// side holds the mutex while it copies, waiting for it only so long: its holder may be another
// program. Pure functions on bytes, plus the read and the writer of the named block itself. Any
// thread, one call at a time per block.

#include "platform/image/bitmap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tuvi::kernel {
class NamedMapping;
class NamedMutex;
}

namespace tuvi::contracts {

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

// Bytes a block needs for a picture of the size at 24 bits.
size_t frame_block_size(int width, int height);

// The writer's side: holds the block and its mutex for as long as it lives, so that they stay
// while the reader may still come, whoever else opens them meanwhile.
class FrameBlockWriter {
public:
    // Opens or creates the block and mutex `key`, a new block with room for a picture of up to
    // width x height. Throws tuvi::base::Error for a key no block can have or when the system
    // refuses.
    FrameBlockWriter(const std::string& key, int width, int height);
    ~FrameBlockWriter();
    FrameBlockWriter(const FrameBlockWriter&) = delete;
    FrameBlockWriter& operator=(const FrameBlockWriter&) = delete;

    // Writes the picture with its media time; false, writing nothing, when another holder keeps the
    // mutex past frame_layout::k_mutex_wait. Throws tuvi::base::Error, writing nothing, when the
    // block is too small for the picture. A block cut short during the write is left without its
    // ready flag.
    [[nodiscard]] bool place(const image::Bitmap& picture, uint32_t time_ms);

private:
    std::unique_ptr<kernel::NamedMapping> m_block;
    std::unique_ptr<kernel::NamedMutex> m_mutex;
};

}
