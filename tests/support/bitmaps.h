#pragma once

// Plain pictures for tests of drawing.

#include "platform/image/bitmap.h"

namespace tuvi::test {

inline image::Bitmap filled(int width, int height, image::Rgb colour)
{
    image::Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.set_pixel(x, y, colour);
    return picture;
}

}
