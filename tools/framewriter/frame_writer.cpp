#include "tools/framewriter/frame_writer.h"

#include "TuviPlayer/frame_block_layout.h"

#include "platform/base/error.h"
#include "platform/base/file_bytes.h"
#include "platform/base/format.h"
#include "platform/image/bmp.h"
#include "platform/image/jpeg.h"

#include <mutex>

namespace tuvi::tools {

using namespace player::frame_layout;

namespace {

constexpr uint16_t k_bit_count = 24;

}

FrameWriter::FrameWriter(const std::string& key, const image::Bitmap& picture, uint32_t time_ms)
{
    size_t pixel_bytes = size_t(picture.width()) * picture.height() * 3;
    m_mutex = kernel::NamedMutex::create_or_open(key);
    m_mapping = kernel::NamedMapping::create_or_open(key, k_header_size + pixel_bytes);
    if (m_mapping->size() < k_header_size + pixel_bytes)
        throw base::Error(base::format("The frame block \"%s\" exists already with %zu bytes, too few for a %d x %d "
                                       "picture; end the program that holds it, or use another key.",
            key.c_str(), m_mapping->size(), picture.width(), picture.height()));
    std::lock_guard hold(*m_mutex);
    uint8_t* block = m_mapping->data();
    store(block + k_time_at, time_ms, 4);
    store(block + k_bit_count_at, k_bit_count, 2);
    store(block + k_width_at, uint32_t(picture.width()), 2);
    store(block + k_height_at, uint32_t(picture.height()), 2);
    uint8_t* pixel = block + k_header_size;
    for (int y = picture.height() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width(); ++x) {
            image::Rgb rgb = picture.pixel(x, y);
            *pixel++ = rgb.b;
            *pixel++ = rgb.g;
            *pixel++ = rgb.r;
        }
    }
    store(block + k_ready_at, 1, 2); // ready last: a reader never sees half a picture as one
}

image::Bitmap read_picture(const std::string& file)
{
    std::vector<uint8_t> bytes = base::read_file_bytes(file);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return image::decode_bmp(bytes);
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8)
        return image::decode_jpeg(bytes);
    throw base::Error(base::format("%s is neither a BMP nor a JPEG picture.", base::path_for_message(file).c_str()));
}

}
