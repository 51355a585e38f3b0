#include "platform/ui/text_measure.h"

#include <cairo.h>

namespace tuvi::ui {

TextSize measure_text(const Font& font, std::string_view ansi_text)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cairo = cairo_create(surface);
    TextSize size = TextLine(cairo, font, ansi_text).size();
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    return size;
}

}
