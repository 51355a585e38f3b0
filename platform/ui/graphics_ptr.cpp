#include "platform/ui/graphics_ptr.h"

#include <cairo.h>
#include <pango/pangocairo.h>

namespace tuvi::ui {

void GraphicsRelease::operator()(cairo_t* cairo) const
{
    cairo_destroy(cairo);
}

void GraphicsRelease::operator()(cairo_surface_t* surface) const
{
    cairo_surface_destroy(surface);
}

void GraphicsRelease::operator()(PangoLayout* layout) const
{
    g_object_unref(layout);
}

void GraphicsRelease::operator()(PangoContext* context) const
{
    g_object_unref(context);
}

void GraphicsRelease::operator()(PangoFontDescription* description) const
{
    pango_font_description_free(description);
}

void GraphicsRelease::operator()(PangoAttrList* attributes) const
{
    pango_attr_list_unref(attributes);
}

void GraphicsRelease::operator()(PangoFontMetrics* metrics) const
{
    pango_font_metrics_unref(metrics);
}

void GlibFree::operator()(void* memory) const
{
    g_free(memory);
}

MeasureContext::MeasureContext()
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1))
    , m_cairo(cairo_create(m_surface.get()))
{
}

}
