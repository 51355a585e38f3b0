#pragma once

// Bitmaps that the image tests make, and how GoogleTest prints a pixel.

#include "platform/image/bitmap.h"

#include <ostream>

namespace tuvi::image {

inline void PrintTo(const Rgb& colour, std::ostream* out)
{
    *out << "Rgb(" << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ")";
}

}

// Every pixel a different colour, so that any misplaced byte shows.
inline tuvi::image::Bitmap numbered_bitmap(int width, int height)
{
    tuvi::image::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.set_pixel(x, y, { uint8_t(x), uint8_t(y), uint8_t(x * 7 + y * 13) });
    return bitmap;
}
