#include "platform/ui/text_measure.h"

#include "platform/base/text.h"

#include <memory>
#include <pango/pangocairo.h>

namespace tuvi::ui {

namespace {

constexpr const char* k_fallback_family = "NanumGothic";

template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
void unref_layout(PangoLayout* layout) { g_object_unref(layout); }

using SurfacePtr = std::unique_ptr<cairo_surface_t, Freer<cairo_surface_t, cairo_surface_destroy>>;
using CairoPtr = std::unique_ptr<cairo_t, Freer<cairo_t, cairo_destroy>>;
using LayoutPtr = std::unique_ptr<PangoLayout, Freer<PangoLayout, unref_layout>>;
using FontDescriptionPtr
    = std::unique_ptr<PangoFontDescription, Freer<PangoFontDescription, pango_font_description_free>>;

bool is_installed(const std::string& family)
{
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), family.c_str()) == 0;
    g_free(families);
    return found;
}

FontDescriptionPtr description_of(const Font& font)
{
    FontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), font_family_for(font.name()).c_str());
    pango_font_description_set_absolute_size(description.get(), font.pixel_height() * PANGO_SCALE);
    if (font.style() & fsBold)
        pango_font_description_set_weight(description.get(), PANGO_WEIGHT_BOLD);
    if (font.style() & fsItalic)
        pango_font_description_set_style(description.get(), PANGO_STYLE_ITALIC);
    return description;
}

}

std::string font_family_for(std::string_view ansi_name)
{
    std::string family = base::ansi_to_utf8(ansi_name);
    if (family.empty() || !is_installed(family))
        return k_fallback_family;
    return family;
}

TextExtent measure_text(const Font& font, std::string_view ansi_text)
{
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    CairoPtr cairo(cairo_create(surface.get()));
    LayoutPtr layout(pango_cairo_create_layout(cairo.get()));
    FontDescriptionPtr description = description_of(font);
    pango_layout_set_font_description(layout.get(), description.get());
    std::string text = base::ansi_to_utf8(ansi_text);
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    PangoRectangle logical {};
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    return { logical.width, logical.height };
}

}
