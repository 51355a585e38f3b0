#include "platform/ui/rendering.h"

#include <cairo.h>

namespace tuvi::ui {

namespace {

image::Bitmap bitmap_of(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    image::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        auto out = bitmap.row(y);
        for (int x = 0; x < width; ++x) {
            out[x * 3] = static_cast<uint8_t>(in[x] >> 16);
            out[x * 3 + 1] = static_cast<uint8_t>(in[x] >> 8);
            out[x * 3 + 2] = static_cast<uint8_t>(in[x]);
        }
    }
    return bitmap;
}

}

void draw_control(const Control& control, cairo_t* cairo)
{
    cairo_save(cairo);
    cairo_rectangle(cairo, 0, 0, control.width(), control.height());
    cairo_clip(cairo);
    control.draw(cairo);
    for (const Control* child : control.children()) {
        if (!child->visible())
            continue;
        cairo_save(cairo);
        cairo_translate(cairo, child->left(), child->top());
        draw_control(*child, cairo);
        cairo_restore(cairo);
    }
    cairo_restore(cairo);
}

image::Bitmap draw_to_bitmap(const Control& control)
{
    return draw_area(control, { 0, 0, control.width(), control.height() });
}

image::Bitmap draw_area(const Control& control, Rect area)
{
    if (area.width() <= 0 || area.height() <= 0)
        return {};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.width(), area.height());
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_paint(cairo);
    cairo_translate(cairo, -area.left, -area.top);
    draw_control(control, cairo);
    cairo_destroy(cairo);
    image::Bitmap bitmap = bitmap_of(surface);
    cairo_surface_destroy(surface);
    return bitmap;
}

}
