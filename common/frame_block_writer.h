#pragma once

// The writer's side of the shared frame block (layout in frame_block_layout.h): what the page's
// streaming player does on a bookmark, and what framewriter does in its place. The picture goes in
// at 24 bits, rows bottom-up, under the block's mutex, with the ready flag set last so that a
// reader never takes half a picture for a whole one. Any thread, one call at a time per block.

#include "platform/image/bitmap.h"

#include <cstdint>

namespace tuvi::kernel {
class NamedMapping;
class NamedMutex;
}

namespace tuvi::common {

// Bytes a block needs for a picture of the size at 24 bits.
size_t frame_block_size(int width, int height);

// Throws tuvi::base::Error, writing nothing, when the block is too small for the picture.
void place_frame_picture(kernel::NamedMapping& block, kernel::NamedMutex& mutex, const image::Bitmap& picture,
                         uint32_t time_ms);

}
