#pragma once

// Moving pixels between bitmaps (24-bit RGB rows) and Cairo image surfaces (32-bit native-endian
// words, 0xAARRGGBB), for the renderer, the PNG files and the pictures it draws.

#include "platform/image/bitmap.h"
#include "platform/ui/graphics_ptr.h"

namespace tuvi::ui {

// The surface's pixels; its alpha is dropped (a surface flattened beforehand keeps its look).
image::Bitmap bitmap_of(cairo_surface_t* surface);

// A new RGB24 surface with the bitmap's pixels.
SurfacePtr surface_of(const image::Bitmap& bitmap);

}
