#include "TuviMediaPlayer/bookmark_frame.h"

#include "platform/base/error.h"
#include "platform/kernel/named_mapping.h"
#include "platform/kernel/named_mutex.h"

#include <cstring>
#include <mutex>

namespace tuvi::mediaplayer {

namespace {

// The block's layout, little-endian, as the player control reads it.
constexpr size_t k_ready_at = 0;
constexpr size_t k_time_at = 268;
constexpr size_t k_bit_count_at = 272;
constexpr size_t k_width_at = 276;
constexpr size_t k_height_at = 278;
constexpr size_t k_header_size = 280;
constexpr uint16_t k_bit_count = 24;

void put(uint8_t* block, size_t at, uint32_t value, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        block[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}

BookmarkFrame::BookmarkFrame(const std::string& key)
    : m_block(kernel::NamedMapping::create_or_open(key, k_header_size + size_t { max_width } * max_height * 3))
    , m_mutex(kernel::NamedMutex::create_or_open(key))
{
}

BookmarkFrame::~BookmarkFrame() = default;

void BookmarkFrame::place(const VideoFrame& picture)
{
    size_t row_bytes = static_cast<size_t>(picture.width) * 3;
    size_t pixel_bytes = row_bytes * picture.height;
    if (picture.width > max_width || picture.height > max_height || k_header_size + pixel_bytes > m_block->size())
        throw base::Error("the picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height)
                          + " pixels does not fit the bookmark frame block");
    std::lock_guard hold(*m_mutex);
    uint8_t* block = m_block->data();
    put(block, k_ready_at, 0, 2);
    uint8_t* pixels = block + k_header_size;
    // Bottom-up rows, each pixel blue, green, red, as a device-independent bitmap holds them.
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* source = picture.rgb.data() + static_cast<size_t>(y) * row_bytes;
        uint8_t* target = pixels + static_cast<size_t>(picture.height - 1 - y) * row_bytes;
        for (size_t x = 0; x < row_bytes; x += 3) {
            target[x] = source[x + 2];
            target[x + 1] = source[x + 1];
            target[x + 2] = source[x];
        }
    }
    put(block, k_time_at, static_cast<uint32_t>(picture.time_ms), 4);
    put(block, k_bit_count_at, k_bit_count, 2);
    put(block, k_width_at, static_cast<uint32_t>(picture.width), 2);
    put(block, k_height_at, static_cast<uint32_t>(picture.height), 2);
    put(block, k_ready_at, 1, 2);
}

}
