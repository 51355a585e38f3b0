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
        invalidate();
    } catch (const base::Error& error) {
        throw base::Error(base::path_for_message(file) + ": " + error.utf8());
    }
}

Rect Image::picture_area() const
{
    if (m_picture.empty())
        return {};
    if (!m_stretch)
        return { 0, 0, m_picture.width(), m_picture.height() };
    if (!m_proportional)
        return { 0, 0, width(), height() };
    // The side that limits the scale fills the image; the other keeps the picture's aspect.
    int64_t across = static_cast<int64_t>(width()) * m_picture.height();
    int64_t down = static_cast<int64_t>(height()) * m_picture.width();
    int shown_width = across <= down ? width() : static_cast<int>(down / m_picture.height());
    int shown_height = across <= down ? static_cast<int>(across / m_picture.width()) : height();
    int left = (width() - shown_width) / 2, top = (height() - shown_height) / 2;
    return { left, top, left + shown_width, top + shown_height };
}

void Image::draw(cairo_t* cairo) const
{
    if (m_picture.empty())
        return;
    m_drawn.draw(cairo, m_picture, picture_area(), m_transparent);
}

}
