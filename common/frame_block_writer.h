#pragma once

// The writer's side of the shared frame block (layout in frame_block_layout.h): what the page's
// streaming player does on a bookmark, and what framewriter does in its place. The picture goes in
// at 24 bits, rows bottom-up, under the block's mutex, with the ready flag set last so that a
// reader never takes half a picture for a whole one. The mutex is waited for only so long: its
// holder may be another program. Any thread, one call at a time per block.

#include "platform/image/bitmap.h"

#include <cstdint>

namespace tuvi::kernel {
class NamedMapping;
class NamedMutex;
}

namespace tuvi::common {

// Bytes a block needs for a picture of the size at 24 bits.
size_t frame_block_size(int width, int height);

// Writes the picture; false, writing nothing, when another holder keeps the mutex past
// frame_layout::k_mutex_wait. Throws tuvi::base::Error, writing nothing, when the block is too
// small for the picture. A block cut short during the write is left without its ready flag.
[[nodiscard]] bool place_frame_picture(kernel::NamedMapping& block, kernel::NamedMutex& mutex, const image::Bitmap& picture,
                         uint32_t time_ms);

}
