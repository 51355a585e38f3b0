#include "platform/ui/rendering.h"

#include "platform/ui/cairo_bitmap.h"

#include <cairo.h>
#include <cmath>

namespace tuvi::ui {

void draw_control(const Control& control, cairo_t* cairo)
{
    cairo_save(cairo);
    cairo_rectangle(cairo, 0, 0, control.width(), control.height());
    cairo_clip(cairo);
    // Drawing part of a window again: children wholly outside that part are left alone.
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(cairo, &left, &top, &right, &bottom);
    Rect clip { static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)), static_cast<int>(std::ceil(right)),
        static_cast<int>(std::ceil(bottom)) };
    if (clip.empty()) {
        cairo_restore(cairo);
        return;
    }
    control.draw(cairo);
    for (const Control* child : control.children()) {
        if (!child->visible() || intersection(child->bounds(), clip).empty())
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
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.width(), area.height()));
    {
        CairoPtr cairo(cairo_create(surface.get()));
        cairo_set_source_rgb(cairo.get(), 0, 0, 0);
        cairo_paint(cairo.get());
        cairo_translate(cairo.get(), -area.left, -area.top);
        draw_control(control, cairo.get());
    }
    return bitmap_of(surface.get());
}

}
