#include "platform/image/bitmap.h"

#include "platform/base/error.h"
#include "platform/base/format.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tuvi::image {

namespace {

size_t checked_size(int width, int height)
{
    if (width < 0 || height < 0 || width > Bitmap::max_side || height > Bitmap::max_side)
        throw base::Error(base::format("a bitmap of %d x %d pixels is not possible (each side 0 to %d)", width,
                                       height, Bitmap::max_side));
    return static_cast<size_t>(width) * static_cast<size_t>(height) * Bitmap::bytes_per_pixel;
}

}

Bitmap::Bitmap(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_rgb(checked_size(width, height))
{
}

Bitmap::Bitmap(int width, int height, std::vector<uint8_t> rgb)
    : m_width(width)
    , m_height(height)
    , m_rgb(std::move(rgb))
{
    if (m_rgb.size() != checked_size(width, height))
        throw base::Error(base::format("%zu bytes of pixels do not make a bitmap of %d x %d pixels", m_rgb.size(),
                                       width, height));
}

size_t Bitmap::offset(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw base::Error(base::format("the point (%d, %d) is outside the %d x %d bitmap", x, y, m_width, m_height));
    return (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * bytes_per_pixel;
}

Rgb Bitmap::pixel(int x, int y) const
{
    const uint8_t* p = m_rgb.data() + offset(x, y);
    return { p[0], p[1], p[2] };
}

void Bitmap::set_pixel(int x, int y, Rgb colour)
{
    uint8_t* p = m_rgb.data() + offset(x, y);
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
}

std::span<uint8_t> Bitmap::row(int y)
{
    auto row = std::as_const(*this).row(y);
    return { const_cast<uint8_t*>(row.data()), row.size() };
}

std::span<const uint8_t> Bitmap::row(int y) const
{
    if (y < 0 || y >= m_height)
        throw base::Error(base::format("row %d is outside the %d x %d bitmap", y, m_width, m_height));
    size_t size = static_cast<size_t>(m_width) * bytes_per_pixel;
    return { m_rgb.data() + static_cast<size_t>(y) * size, size };
}

Bitmap Bitmap::copy_rect(int x, int y, int width, int height) const
{
    int64_t left = std::max<int64_t>(x, 0);
    int64_t top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + std::max(width, 0), m_width);
    int64_t bottom = std::min<int64_t>(int64_t(y) + std::max(height, 0), m_height);
    if (right <= left || bottom <= top)
        return {};
    Bitmap copy(static_cast<int>(right - left), static_cast<int>(bottom - top));
    for (int row_index = 0; row_index < copy.height(); ++row_index) {
        auto source = row(static_cast<int>(top) + row_index).subspan(static_cast<size_t>(left) * bytes_per_pixel,
                                                                    copy.row(row_index).size());
        std::memcpy(copy.row(row_index).data(), source.data(), source.size());
    }
    return copy;
}

void check_decoded_size(int64_t width, int64_t height, const std::string& source)
{
    if (width > Bitmap::max_side || height > Bitmap::max_side || width * height > Bitmap::max_decoded_pixels)
        throw base::Error(base::format("%s: its size %lld x %lld is not supported (each side at most %d, "
                                       "%lld pixels in all)",
                                       source.c_str(), static_cast<long long>(width), static_cast<long long>(height),
                                       Bitmap::max_side, static_cast<long long>(Bitmap::max_decoded_pixels)));
}

}
