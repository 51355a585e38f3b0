#include "common/frame_block_writer.h"

#include "common/frame_block_layout.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/kernel/named_mapping.h"
#include "platform/kernel/named_mutex.h"

#include <mutex>

namespace tuvi::common {

using namespace frame_layout;

namespace {

constexpr uint16_t k_bit_count = 24;

}

size_t frame_block_size(int width, int height)
{
    return k_header_size + size_t(width) * height * (k_bit_count / 8);
}

void place_frame_picture(kernel::NamedMapping& block, kernel::NamedMutex& mutex, const image::Bitmap& picture,
                         uint32_t time_ms)
{
    if (block.size() < frame_block_size(picture.width(), picture.height()))
        throw base::Error(base::format("The frame block holds %zu bytes, too few for a %d x %d picture; end the "
                                       "program that holds it, or use another key.",
            block.size(), picture.width(), picture.height()));
    std::lock_guard hold(mutex);
    uint8_t* bytes = block.data();
    store(bytes + k_ready_at, 0, 2);
    store(bytes + k_time_at, time_ms, 4);
    store(bytes + k_bit_count_at, k_bit_count, 2);
    store(bytes + k_width_at, uint32_t(picture.width()), 2);
    store(bytes + k_height_at, uint32_t(picture.height()), 2);
    uint8_t* pixel = bytes + k_header_size;
    for (int y = picture.height() - 1; y >= 0; --y) {
        std::span<const uint8_t> row = picture.row(y);
        for (size_t x = 0; x < row.size(); x += 3) {
            *pixel++ = row[x + 2];
            *pixel++ = row[x + 1];
            *pixel++ = row[x];
        }
    }
    store(bytes + k_ready_at, 1, 2);
}

}
