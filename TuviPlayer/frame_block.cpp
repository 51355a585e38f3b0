/*
 * Reads the shared frame block and turns its picture into a BMP file or a bitmap. read_frame_block
 * opens the named mutex and mapping, holds the mutex and passes the mapped bytes to
 * parse_frame_block. That function checks the header, then copies the pixels out. frame_bmp_file
 * and frame_bitmap work only on that copy and never on the block.
 */
#include "TuviPlayer/frame_block.h"

#include "platform/base/error.h"
#include "platform/kernel/named_mapping.h"
#include "platform/kernel/named_mutex.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace tuvi::player {

namespace {

// Byte offsets of the header fields in the block; each field is read little-endian.
constexpr size_t k_ready_at = 0;
constexpr size_t k_time_at = 268;
constexpr size_t k_bit_count_at = 272;
constexpr size_t k_width_at = 276;
constexpr size_t k_height_at = 278;
constexpr size_t k_bmp_header_size = 54;
constexpr uint32_t k_bmp_info_size = 40;

// Builds a number from `size` bytes starting at `at`, lowest byte first: the bytes 0x34, 0x12 give
// 0x1234.
uint32_t little(std::span<const uint8_t> bytes, size_t at, size_t size)
{
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

void put(std::vector<uint8_t>& bytes, size_t at, uint32_t value, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

}

std::optional<FramePicture> parse_frame_block(std::span<const uint8_t> block)
{
    // A block shorter than the header is refused before any field is read. A zero ready field
    // means the writer has placed no picture yet.
    if (block.size() < k_frame_header_size || little(block, k_ready_at, 2) == 0)
        return std::nullopt;
    FramePicture frame;
    frame.time_ms = little(block, k_time_at, 4);
    frame.bit_count = uint16_t(little(block, k_bit_count_at, 2));
    frame.width = uint16_t(little(block, k_width_at, 2));
    frame.height = uint16_t(little(block, k_height_at, 2));
    if (frame.bit_count != 24 && frame.bit_count != 32)
        return std::nullopt;
    if (frame.width == 0 || frame.height == 0 || frame.width > image::Bitmap::max_side
        || frame.height > image::Bitmap::max_side)
        return std::nullopt;
    // For example, 640 × 480 at 24 bits needs 921600 bytes after the header. The subtraction
    // cannot wrap because the block size was checked against the header first.
    size_t pixel_bytes = size_t(frame.width) * frame.height * (frame.bit_count / 8);
    if (pixel_bytes > block.size() - k_frame_header_size)
        return std::nullopt;
    auto pixels = block.subspan(k_frame_header_size, pixel_bytes);
    frame.pixels.assign(pixels.begin(), pixels.end());
    return frame;
}

std::vector<uint8_t> frame_bmp_file(const FramePicture& frame)
{
    std::vector<uint8_t> file(k_bmp_header_size + frame.pixels.size(), 0);
    file[0] = 'B';
    file[1] = 'M';
    put(file, 2, uint32_t(k_bmp_header_size + frame.pixels.size()), 4);
    put(file, 10, uint32_t(k_bmp_header_size), 4);
    put(file, 14, k_bmp_info_size, 4);
    // The width and height go into the 40-byte info header. A positive height marks the rows as
    // stored bottom-up, which is how frame_bitmap reads them too.
    put(file, 18, frame.width, 4);
    put(file, 22, frame.height, 4);
    put(file, 26, 1, 2);
    put(file, 28, frame.bit_count, 2);
    std::copy(frame.pixels.begin(), frame.pixels.end(), file.begin() + k_bmp_header_size);
    return file;
}

image::Bitmap frame_bitmap(const FramePicture& frame)
{
    image::Bitmap bitmap(frame.width, frame.height);
    size_t step = frame.bit_count / 8;
    for (int y = 0; y < frame.height; ++y) {
        // Bitmap row y comes from pixel row height-1-y. Each pixel's bytes are blue, green, red,
        // and at 32 bits the step skips the fourth byte.
        const uint8_t* row = frame.pixels.data() + size_t(frame.height - 1 - y) * frame.width * step;
        for (int x = 0; x < frame.width; ++x) {
            const uint8_t* bgr = row + size_t(x) * step;
            bitmap.set_pixel(x, y, { bgr[2], bgr[1], bgr[0] });
        }
    }
    return bitmap;
}

std::optional<FramePicture> read_frame_block(const std::string& key)
{
    std::unique_ptr<kernel::NamedMutex> mutex;
    std::unique_ptr<kernel::NamedMapping> mapping;
    try {
        mutex = kernel::NamedMutex::open_existing(key);
        mapping = kernel::NamedMapping::open_existing(key);
    } catch (const base::Error&) {
        // A name no block can have (empty, too long): there is no block to read.
        return std::nullopt;
    }
    if (!mutex || !mapping)
        return std::nullopt;
    // The mutex stays held through the parse, so the pixels are copied before the writer can
    // change them.
    std::lock_guard hold(*mutex);
    return parse_frame_block({ mapping->data(), mapping->size() });
}

}
