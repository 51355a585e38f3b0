#include "platform/ui/text_measure.h"

#include "platform/ui/pango_text.h"

#include <cairo.h>
#include <pango/pangocairo.h>

namespace tuvi::ui {

TextExtent measure_text(const Font& font, std::string_view ansi_text)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cairo = cairo_create(surface);
    PangoRectangle logical {};
    pango_layout_get_pixel_extents(text_layout(cairo, font, ansi_text).get(), nullptr, &logical);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    return { logical.width, logical.height };
}

}
