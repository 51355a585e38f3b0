#include "common/frame_block_writer.h"

#include "common/frame_block_layout.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/kernel/named_mapping.h"
#include "platform/kernel/named_mutex.h"

#include <mutex>
#include <vector>

namespace tuvi::common {

using namespace frame_layout;

namespace {

constexpr uint16_t k_bit_count = 24;

// The header and pixels as they go into the block, ready flag still clear.
std::vector<uint8_t> frame_bytes(const image::Bitmap& picture, uint32_t time_ms)
{
    std::vector<uint8_t> bytes(frame_block_size(picture.width(), picture.height()), 0);
    store(bytes.data() + k_time_at, time_ms, 4);
    store(bytes.data() + k_bit_count_at, k_bit_count, 2);
    store(bytes.data() + k_width_at, uint32_t(picture.width()), 2);
    store(bytes.data() + k_height_at, uint32_t(picture.height()), 2);
    uint8_t* pixel = bytes.data() + k_header_size;
    for (int y = picture.height() - 1; y >= 0; --y) {
        std::span<const uint8_t> row = picture.row(y);
        for (size_t x = 0; x < row.size(); x += 3) {
            *pixel++ = row[x + 2];
            *pixel++ = row[x + 1];
            *pixel++ = row[x];
        }
    }
    return bytes;
}

void set_ready(kernel::NamedMapping& block, uint16_t ready)
{
    uint8_t flag[2] {};
    store(flag, ready, 2);
    block.write(k_ready_at, flag);
}

}

size_t frame_block_size(int width, int height)
{
    return k_header_size + size_t(width) * height * (k_bit_count / 8);
}

bool place_frame_picture(kernel::NamedMapping& block, kernel::NamedMutex& mutex, const image::Bitmap& picture,
                         uint32_t time_ms)
{
    const size_t needed = frame_block_size(picture.width(), picture.height());
    if (block.size() < needed)
        throw base::Error(base::format("The frame block holds %zu bytes, too few for a %d x %d picture; end the "
                                       "program that holds it, or use another key.",
            block.size(), picture.width(), picture.height()));
    const std::vector<uint8_t> bytes = frame_bytes(picture, time_ms);
    if (!mutex.try_lock_for(k_mutex_wait))
        return false;
    std::lock_guard hold(mutex, std::adopt_lock);
    // The ready flag in `bytes` is clear until the whole picture is in. Whoever cut the block short meanwhile gets no ready flag: the picture did not go in whole.
    if (block.write(0, bytes) == needed)
        set_ready(block, 1);
    return true;
}

}
