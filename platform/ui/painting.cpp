#include "platform/ui/painting.h"

#include "platform/ui/cairo_bitmap.h"
#include "platform/ui/colors.h"
#include "platform/ui/pango_text.h"

#include <cairo.h>
#include <pango/pangocairo.h>

namespace tuvi::ui {

namespace {

double channel(int32_t color, int shift)
{
    return ((color >> shift) & 0xFF) / 255.0;
}

void fill(cairo_t* cairo, int x, int y, int width, int height, int32_t color)
{
    set_source_color(cairo, color);
    cairo_rectangle(cairo, x, y, width, height);
    cairo_fill(cairo);
}

// The picture as a Cairo surface whose background colour (its bottom-left pixel) is clear.
SurfacePtr transparent_surface_of(const image::Bitmap& picture)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width(), picture.height());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    image::Rgb clear = picture.pixel(0, picture.height() - 1);
    for (int y = 0; y < picture.height(); ++y) {
        auto row = picture.row(y);
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < picture.width(); ++x) {
            image::Rgb pixel { row[x * 3], row[x * 3 + 1], row[x * 3 + 2] };
            out[x] = pixel == clear ? 0u : 0xFF000000u | (uint32_t(pixel.r) << 16) | (uint32_t(pixel.g) << 8) | pixel.b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return SurfacePtr(surface);
}

// Pictures at their own size keep their exact pixels. Thumbnails, shrunk to less than half, are
// smoothed over every pixel they cover (Cairo's convolution); a video picture shrunk or grown a
// little to its box looks the same interpolated between neighbours, at a fraction of the cost.
cairo_filter_t scaling_filter(int width, int height, Rect area)
{
    if (area.width() == width && area.height() == height)
        return CAIRO_FILTER_NEAREST;
    bool thumbnail = area.width() * 2 < width || area.height() * 2 < height;
    return thumbnail ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR;
}

}

void set_source_color(cairo_t* cairo, int32_t color)
{
    int32_t plain = plain_color(color);
    cairo_set_source_rgb(cairo, channel(plain, 0), channel(plain, 8), channel(plain, 16));
}

void fill_rect(cairo_t* cairo, Rect area, int32_t color)
{
    if (color == clNone || area.width() <= 0 || area.height() <= 0)
        return;
    fill(cairo, area.left, area.top, area.width(), area.height(), color);
}

Rect draw_bevel(cairo_t* cairo, Rect area, Bevel bevel)
{
    if (area.width() <= 0 || area.height() <= 0)
        return area;
    int32_t light = bevel == Bevel::raised ? clBtnHighlight : clBtnShadow;
    int32_t dark = bevel == Bevel::raised ? clBtnShadow : clBtnHighlight;
    fill(cairo, area.left, area.top, area.width(), 1, light);
    fill(cairo, area.left, area.top, 1, area.height(), light);
    fill(cairo, area.left, area.bottom - 1, area.width(), 1, dark);
    fill(cairo, area.right - 1, area.top, 1, area.height(), dark);
    return { area.left + 1, area.top + 1, area.right - 1, area.bottom - 1 };
}

void frame_rect(cairo_t* cairo, Rect area, int32_t color)
{
    fill(cairo, area.left, area.top, area.width(), 1, color);
    fill(cairo, area.left, area.bottom - 1, area.width(), 1, color);
    fill(cairo, area.left, area.top, 1, area.height(), color);
    fill(cairo, area.right - 1, area.top, 1, area.height(), color);
}

void draw_focus_rect(cairo_t* cairo, Rect area)
{
    for (int x = area.left; x < area.right; x += 2) {
        fill(cairo, x, area.top, 1, 1, clBlack);
        fill(cairo, x, area.bottom - 1, 1, 1, clBlack);
    }
    for (int y = area.top; y < area.bottom; y += 2) {
        fill(cairo, area.left, y, 1, 1, clBlack);
        fill(cairo, area.right - 1, y, 1, 1, clBlack);
    }
}

TextLine::TextLine(cairo_t* cairo, const Font& font, std::string_view ansi_text)
    : m_cairo(cairo)
    , m_layout(text_layout(cairo, font, ansi_text))
{
    PangoRectangle logical {};
    pango_layout_get_pixel_extents(m_layout.get(), nullptr, &logical);
    m_size = { logical.width, logical.height };
}

void TextLine::draw(int x, int y, int32_t color) const
{
    set_source_color(m_cairo, color);
    cairo_move_to(m_cairo, x, y);
    pango_cairo_show_layout(m_cairo, m_layout.get());
}

void TextLine::draw_on(cairo_t* cairo, int x, int y, int32_t color) const
{
    pango_cairo_update_layout(cairo, m_layout.get());
    set_source_color(cairo, color);
    cairo_move_to(cairo, x, y);
    pango_cairo_show_layout(cairo, m_layout.get());
}

void draw_picture(cairo_t* cairo, const image::Bitmap& picture, Rect area, bool transparent)
{
    if (picture.empty() || area.width() <= 0 || area.height() <= 0)
        return;
    PictureSurface(picture, transparent).draw(cairo, area);
}

PictureSurface::PictureSurface(const image::Bitmap& picture, bool transparent)
{
    if (!picture.empty())
        m_surface = transparent ? transparent_surface_of(picture) : surface_of(picture);
}

int PictureSurface::width() const
{
    return m_surface ? cairo_image_surface_get_width(m_surface.get()) : 0;
}

int PictureSurface::height() const
{
    return m_surface ? cairo_image_surface_get_height(m_surface.get()) : 0;
}

void PictureSurface::draw(cairo_t* cairo, Rect area) const
{
    if (!m_surface || area.width() <= 0 || area.height() <= 0)
        return;
    int width = this->width(), height = this->height();
    cairo_save(cairo);
    cairo_translate(cairo, area.left, area.top);
    bool scaled = area.width() != width || area.height() != height;
    if (scaled)
        cairo_scale(cairo, double(area.width()) / width, double(area.height()) / height);
    cairo_set_source_surface(cairo, m_surface.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cairo), scaling_filter(width, height, area));
    cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
    cairo_rectangle(cairo, 0, 0, width, height);
    cairo_fill(cairo);
    cairo_restore(cairo);
}

void DrawnPicture::draw(cairo_t* cairo, const image::Bitmap& picture, Rect area, bool transparent) const
{
    if (picture.empty() || area.width() <= 0 || area.height() <= 0)
        return;
    cairo_format_t format = transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    if (!m_surface || cairo_image_surface_get_width(m_surface.get()) != area.width()
        || cairo_image_surface_get_height(m_surface.get()) != area.height()
        || cairo_image_surface_get_format(m_surface.get()) != format) {
        m_surface.reset(cairo_image_surface_create(format, area.width(), area.height()));
        m_current = false;
    }
    if (!m_current) {
        CairoPtr drawing(cairo_create(m_surface.get()));
        // Cleared as a new surface is: a transparent picture leaves its background pixels undrawn.
        cairo_set_operator(drawing.get(), CAIRO_OPERATOR_CLEAR);
        cairo_paint(drawing.get());
        cairo_set_operator(drawing.get(), CAIRO_OPERATOR_OVER);
        draw_picture(drawing.get(), picture, { 0, 0, area.width(), area.height() }, transparent);
        m_current = true;
    }
    cairo_save(cairo);
    cairo_set_source_surface(cairo, m_surface.get(), area.left, area.top);
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cairo, area.left, area.top, area.width(), area.height());
    cairo_fill(cairo);
    cairo_restore(cairo);
}

}
