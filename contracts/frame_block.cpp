#include "contracts/frame_block.h"

#include "contracts/frame_block_layout.h"

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/kernel/named_mapping.h"
#include "platform/kernel/named_mutex.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace tuvi::contracts {

using namespace frame_layout;

namespace {

constexpr size_t k_bmp_header_size = 54;
constexpr uint32_t k_bmp_info_size = 40;
// The depth the writer puts pictures in at.
constexpr uint16_t k_written_bit_count = 24;

// The picture the header describes, pixels not yet copied; nothing when it is not ready or its
// depth or size is not one a picture can have.
std::optional<FramePicture> parse_header(std::span<const uint8_t> block)
{
    if (block.size() < k_header_size || load(block.data() + k_ready_at, 2) == 0)
        return std::nullopt;
    FramePicture frame;
    frame.time_ms = load(block.data() + k_time_at, 4);
    frame.bit_count = uint16_t(load(block.data() + k_bit_count_at, 2));
    frame.width = uint16_t(load(block.data() + k_width_at, 2));
    frame.height = uint16_t(load(block.data() + k_height_at, 2));
    if (frame.bit_count != 24 && frame.bit_count != 32)
        return std::nullopt;
    if (frame.width == 0 || frame.height == 0 || frame.width > image::Bitmap::max_side
        || frame.height > image::Bitmap::max_side)
        return std::nullopt;
    return frame;
}

size_t pixel_bytes(const FramePicture& frame)
{
    return size_t(frame.width) * frame.height * (frame.bit_count / 8);
}

// The header and pixels as they go into the block, ready flag still clear.
std::vector<uint8_t> frame_bytes(const image::Bitmap& picture, uint32_t time_ms)
{
    std::vector<uint8_t> bytes(frame_block_size(picture.width(), picture.height()), 0);
    store(bytes.data() + k_time_at, time_ms, 4);
    store(bytes.data() + k_bit_count_at, k_written_bit_count, 2);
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

std::optional<FramePicture> parse_frame_block(std::span<const uint8_t> block)
{
    std::optional<FramePicture> frame = parse_header(block);
    if (!frame || pixel_bytes(*frame) > block.size() - k_header_size)
        return std::nullopt;
    auto pixels = block.subspan(k_header_size, pixel_bytes(*frame));
    frame->pixels.assign(pixels.begin(), pixels.end());
    return frame;
}

std::vector<uint8_t> frame_bmp_file(const FramePicture& frame)
{
    std::vector<uint8_t> file(k_bmp_header_size + frame.pixels.size(), 0);
    file[0] = 'B';
    file[1] = 'M';
    store(file.data() + 2, uint32_t(k_bmp_header_size + frame.pixels.size()), 4);
    store(file.data() + 10, uint32_t(k_bmp_header_size), 4);
    store(file.data() + 14, k_bmp_info_size, 4);
    store(file.data() + 18, frame.width, 4);
    store(file.data() + 22, frame.height, 4);
    store(file.data() + 26, 1, 2);
    store(file.data() + 28, frame.bit_count, 2);
    std::copy(frame.pixels.begin(), frame.pixels.end(), file.begin() + k_bmp_header_size);
    return file;
}

image::Bitmap frame_bitmap(const FramePicture& frame)
{
    image::Bitmap bitmap(frame.width, frame.height);
    size_t step = frame.bit_count / 8;
    for (int y = 0; y < frame.height; ++y) {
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
    // A writer that keeps the mutex too long counts as no picture, as a missing block does.
    if (!mutex->try_lock_for(k_mutex_wait))
        return std::nullopt;
    std::lock_guard hold(*mutex, std::adopt_lock);
    // Copied out through the descriptor, never a memory view: the block may be cut short under us.
    uint8_t header[k_header_size];
    if (mapping->read(0, header) < k_header_size)
        return std::nullopt;
    std::optional<FramePicture> frame = parse_header(header);
    if (!frame)
        return std::nullopt;
    frame->pixels.resize(pixel_bytes(*frame));
    if (mapping->read(k_header_size, frame->pixels) < frame->pixels.size())
        return std::nullopt;
    return frame;
}

size_t frame_block_size(int width, int height)
{
    return k_header_size + size_t(width) * height * (k_written_bit_count / 8);
}

FrameBlockWriter::FrameBlockWriter(const std::string& key, int width, int height)
    : m_block(kernel::NamedMapping::create_or_open(key, frame_block_size(width, height)))
    , m_mutex(kernel::NamedMutex::create_or_open(key))
{
}

FrameBlockWriter::~FrameBlockWriter() = default;

bool FrameBlockWriter::place(const image::Bitmap& picture, uint32_t time_ms)
{
    const size_t needed = frame_block_size(picture.width(), picture.height());
    if (m_block->size() < needed)
        throw base::Error(base::format("The frame block holds %zu bytes, too few for a %d x %d picture; end the "
                                       "program that holds it, or use another key.",
            m_block->size(), picture.width(), picture.height()));
    const std::vector<uint8_t> bytes = frame_bytes(picture, time_ms);
    if (!m_mutex->try_lock_for(k_mutex_wait))
        return false;
    std::lock_guard hold(*m_mutex, std::adopt_lock);
    // The ready flag in `bytes` is clear until the whole picture is in. Whoever cut the block short
    // meanwhile gets no ready flag: the picture did not go in whole.
    if (m_block->write(0, bytes) == needed)
        set_ready(*m_block, 1);
    return true;
}

}
