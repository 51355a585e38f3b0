#include "platform/ui/image_control.h"

#include "platform/base/error.h"
#include "platform/image/bmp.h"
#include "platform/base/file_bytes.h"
#include "platform/image/jpeg.h"
#include "platform/ui/painting.h"

#include <cstdint>
#include <vector>

namespace tuvi::ui {

namespace {

bool starts_with(const std::vector<uint8_t>& bytes, uint8_t first, uint8_t second)
{
    return bytes.size() >= 2 && bytes[0] == first && bytes[1] == second;
}

image::Bitmap decode_picture(const std::vector<uint8_t>& bytes)
{
    if (starts_with(bytes, 'B', 'M'))
        return image::decode_bmp(bytes);
    if (starts_with(bytes, 0xFF, 0xD8))
        return image::decode_jpeg(bytes);
    throw base::Error("this is neither a BMP nor a JPEG picture");
}

}

void Image::load_picture(const std::filesystem::path& file)
{
    std::vector<uint8_t> bytes = base::read_file_bytes(file, image::Bitmap::max_file_bytes);
    try {
        m_picture = decode_picture(bytes);
        m_drawn.clear();
    } catch (const base::Error& error) {
        throw base::Error(base::path_for_message(file) + ": " + error.message());
    }
}

void Image::draw(cairo_t* cairo) const
{
    if (m_picture.empty())
        return;
    int shown_width = m_stretch ? width() : m_picture.width();
    int shown_height = m_stretch ? height() : m_picture.height();
    m_drawn.draw(cairo, m_picture, { 0, 0, shown_width, shown_height }, m_transparent);
}

}
