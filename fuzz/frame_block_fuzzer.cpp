// Feeds the player control's reader of the shared frame block with arbitrary bytes, as another
// program may leave them, and turns what it accepts into the bitmap and the BMP file a bookmark
// makes of it.

#include "contracts/frame_block.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::optional<tuvi::contracts::FramePicture> frame = tuvi::contracts::parse_frame_block({ data, size });
    if (!frame)
        return 0;
    tuvi::image::Bitmap bitmap = tuvi::contracts::frame_bitmap(*frame);
    if (bitmap.width() != frame->width || bitmap.height() != frame->height)
        __builtin_trap();
    if (tuvi::contracts::frame_bmp_file(*frame).size() != 54 + frame->pixels.size())
        __builtin_trap();
    return 0;
}
