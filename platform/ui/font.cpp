#include "platform/ui/font.h"

#include <cstdlib>

namespace tuvi::ui {

namespace {

constexpr int k_screen_pixels_per_inch = 96;
constexpr int k_points_per_inch = 72;
constexpr int k_default_pixel_height = 12;

// a * b / c rounded to the nearest integer, halves away from zero.
int scale(int a, int b, int c)
{
    long long product = static_cast<long long>(a) * b;
    long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

}

int Font::size() const
{
    return scale(std::abs(m_height), k_points_per_inch, k_screen_pixels_per_inch);
}

int Font::pixel_height() const
{
    return m_height == 0 ? k_default_pixel_height : std::abs(m_height);
}

void Font::set_size(int points)
{
    m_height = -scale(points, k_screen_pixels_per_inch, k_points_per_inch);
}

}
