#include "platform/browser/cairo_container.h"

#include "platform/browser/ascii_text.h"
#include "platform/browser/object_box.h"
#include "platform/browser/object_marks.h"
#include "platform/browser/page_charset.h"
#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/ui/graphics_ptr.h"
#include "platform/ui/painting.h"
#include "platform/ui/pango_text.h"

#include <cairo.h>
#include <numbers>
#include <utility>
#include <pango/pangocairo.h>

namespace tuvi::browser {

namespace {

constexpr int k_pixels_per_inch = 96;
constexpr int k_points_per_inch = 72;
constexpr int k_default_font_size = 16;
constexpr const char* k_default_font = "sans-serif";
constexpr std::string_view k_generic_families[] = { "serif", "sans-serif", "monospace", "cursive", "fantasy" };

struct PageFont {
    ui::FontDescriptionPtr description;
    unsigned decoration { 0 };
    litehtml::font_metrics metrics;
};

PageFont& font_of(litehtml::uint_ptr font)
{
    return *reinterpret_cast<PageFont*>(font);
}

cairo_t* cairo_of(litehtml::uint_ptr hdc)
{
    return reinterpret_cast<cairo_t*>(hdc);
}

void set_source(cairo_t* cairo, const litehtml::web_color& color)
{
    cairo_set_source_rgba(cairo, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

// The first face of a CSS font-family list that can be drawn: a generic family as it is, an
// installed face, else the face fontconfig finds for it.
std::string family_of(std::string_view faces)
{
    std::string_view first = faces.substr(0, faces.find(','));
    std::string name(trim_blanks(first));
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\''))
        name = name.substr(1, name.size() - 2);
    for (std::string_view generic : k_generic_families) {
        if (ascii_lower(name) == generic)
            return std::string(generic);
    }
    return ui::installed_family(name);
}

ui::LayoutPtr layout_of(cairo_t* cairo, const PageFont& font, const char* text)
{
    ui::LayoutPtr layout(pango_cairo_create_layout(cairo));
    pango_layout_set_font_description(layout.get(), font.description.get());
    pango_layout_set_text(layout.get(), text, -1);
    ui::AttrListPtr attributes(pango_attr_list_new());
    if (font.decoration & litehtml::font_decoration_underline)
        pango_attr_list_insert(attributes.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.decoration & litehtml::font_decoration_linethrough)
        pango_attr_list_insert(attributes.get(), pango_attr_strikethrough_new(TRUE));
    if (font.decoration & litehtml::font_decoration_overline)
        pango_attr_list_insert(attributes.get(), pango_attr_overline_new(PANGO_OVERLINE_SINGLE));
    pango_layout_set_attributes(layout.get(), attributes.get());
    return layout;
}

bool draws(const litehtml::border& side)
{
    return side.width > 0 && side.style != litehtml::border_style_none && side.style != litehtml::border_style_hidden;
}

void fill(cairo_t* cairo, const litehtml::web_color& color, double x, double y, double width, double height)
{
    set_source(cairo, color);
    cairo_rectangle(cairo, x, y, width, height);
    cairo_fill(cairo);
}

}

CairoContainer::CairoContainer(Url base, ResourceLoader& loader, std::function<void(const std::string&)> problem)
    : m_base(base)
    , m_loader(loader)
    , m_problem(problem)
    , m_images(std::move(base), loader, std::move(problem))
{
}

void CairoContainer::start_document()
{
    m_stylesheets_missing = false;
    m_stylesheet_problems.clear();
}

void CairoContainer::report_stylesheet_problems()
{
    for (const std::string& problem : std::exchange(m_stylesheet_problems, {})) {
        if (m_problem)
            m_problem(problem);
    }
}

CairoContainer::~CairoContainer() = default;

void CairoContainer::set_viewport(int width, int height)
{
    m_viewport_width = width;
    m_viewport_height = height;
}

void CairoContainer::draw_object(cairo_t* cairo, int key, ui::Rect box) const
{
    if (!m_draw_object)
        return;
    cairo_save(cairo);
    apply_clips(cairo);
    m_draw_object(cairo, key, box);
    cairo_restore(cairo);
}

litehtml::uint_ptr CairoContainer::create_font(const litehtml::tchar_t* face_name, int size, int weight,
    litehtml::font_style italic, unsigned int decoration, litehtml::font_metrics* metrics)
{
    auto font = std::make_unique<PageFont>();
    font->description.reset(pango_font_description_new());
    PangoFontDescription* description = font->description.get();
    pango_font_description_set_family(description, family_of(face_name ? face_name : "").c_str());
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    pango_font_description_set_weight(description, static_cast<PangoWeight>(weight));
    if (italic == litehtml::fontStyleItalic)
        pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
    font->decoration = decoration;
    ui::PangoContextPtr context(pango_cairo_create_context(m_measure.get()));
    ui::FontMetricsPtr pango_metrics(pango_context_get_metrics(context.get(), description, nullptr));
    font->metrics.ascent = PANGO_PIXELS(pango_font_metrics_get_ascent(pango_metrics.get()));
    font->metrics.descent = PANGO_PIXELS(pango_font_metrics_get_descent(pango_metrics.get()));
    font->metrics.height = font->metrics.ascent + font->metrics.descent;
    font->metrics.x_height = font->metrics.ascent / 2;
    font->metrics.draw_spaces = decoration != litehtml::font_decoration_none;
    if (metrics)
        *metrics = font->metrics;
    // litehtml holds the font by its address until it hands it back to delete_font.
    return reinterpret_cast<litehtml::uint_ptr>(font.release());
}

void CairoContainer::delete_font(litehtml::uint_ptr font)
{
    std::unique_ptr<PageFont> owned(reinterpret_cast<PageFont*>(font));
}

int CairoContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font)
{
    ui::LayoutPtr layout = layout_of(m_measure.get(), font_of(font), text);
    int width = 0;
    pango_layout_get_pixel_size(layout.get(), &width, nullptr);
    return width;
}

void CairoContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
    litehtml::web_color color, const litehtml::position& pos)
{
    cairo_t* cairo = cairo_of(hdc);
    cairo_save(cairo);
    apply_clips(cairo);
    ui::LayoutPtr layout = layout_of(cairo, font_of(font), text);
    int baseline = pos.bottom() - font_of(font).metrics.descent;
    set_source(cairo, color);
    cairo_move_to(cairo, pos.left(), baseline - PANGO_PIXELS(pango_layout_get_baseline(layout.get())));
    pango_cairo_show_layout(cairo, layout.get());
    cairo_restore(cairo);
}

int CairoContainer::pt_to_px(int pt) const
{
    return pt * k_pixels_per_inch / k_points_per_inch;
}

int CairoContainer::get_default_font_size() const
{
    return k_default_font_size;
}

const litehtml::tchar_t* CairoContainer::get_default_font_name() const
{
    return k_default_font;
}

void CairoContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    cairo_t* cairo = cairo_of(hdc);
    cairo_save(cairo);
    apply_clips(cairo);
    const litehtml::position& pos = marker.pos;
    if (marker.marker_type == litehtml::list_style_type_decimal && marker.font) {
        std::string number = std::to_string(marker.index) + ".";
        int width = text_width(number.c_str(), marker.font);
        litehtml::position at { pos.x - width, pos.y, width, pos.height };
        cairo_restore(cairo);
        draw_text(hdc, number.c_str(), marker.font, marker.color, at);
        return;
    }
    set_source(cairo, marker.color);
    double radius = pos.width / 2.0;
    if (marker.marker_type == litehtml::list_style_type_square) {
        cairo_rectangle(cairo, pos.x, pos.y, pos.width, pos.height);
        cairo_fill(cairo);
    } else if (marker.marker_type == litehtml::list_style_type_circle) {
        cairo_arc(cairo, pos.x + radius, pos.y + radius, radius - 0.5, 0, 2 * std::numbers::pi);
        cairo_set_line_width(cairo, 1);
        cairo_stroke(cairo);
    } else if (marker.marker_type != litehtml::list_style_type_none) {
        cairo_arc(cairo, pos.x + radius, pos.y + radius, radius, 0, 2 * std::numbers::pi);
        cairo_fill(cairo);
    }
    cairo_restore(cairo);
}

void CairoContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool)
{
    m_images.request(src ? src : "", baseurl ? baseurl : "");
}

void CairoContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& size)
{
    const ui::PictureSurface& picture = m_images.picture(src ? src : "", baseurl ? baseurl : "");
    size.width = picture.width();
    size.height = picture.height();
}

void CairoContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& background)
{
    cairo_t* cairo = cairo_of(hdc);
    cairo_save(cairo);
    apply_clips(cairo);
    const litehtml::position& clip = background.clip_box;
    cairo_rectangle(cairo, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(cairo);
    if (background.color.alpha > 0)
        fill(cairo, background.color, clip.x, clip.y, clip.width, clip.height);
    const ui::PictureSurface& picture = m_images.picture(background.image, background.baseurl);
    int width = background.image_size.width, height = background.image_size.height;
    if (!picture.empty() && width > 0 && height > 0) {
        bool repeat_x = background.repeat == litehtml::background_repeat_repeat
            || background.repeat == litehtml::background_repeat_repeat_x;
        bool repeat_y = background.repeat == litehtml::background_repeat_repeat
            || background.repeat == litehtml::background_repeat_repeat_y;
        int first_x = background.position_x, first_y = background.position_y;
        if (repeat_x)
            first_x -= ((first_x - clip.x) / width + 1) * width;
        if (repeat_y)
            first_y -= ((first_y - clip.y) / height + 1) * height;
        for (int y = first_y; y < clip.bottom(); y += height) {
            for (int x = first_x; x < clip.right(); x += width) {
                picture.draw(cairo, { x, y, x + width, y + height });
                if (!repeat_x)
                    break;
            }
            if (!repeat_y)
                break;
        }
    }
    cairo_restore(cairo);
}

void CairoContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
    const litehtml::position& draw_pos, bool)
{
    cairo_t* cairo = cairo_of(hdc);
    cairo_save(cairo);
    apply_clips(cairo);
    const litehtml::position& box = draw_pos;
    if (draws(borders.top))
        fill(cairo, borders.top.color, box.x, box.y, box.width, borders.top.width);
    if (draws(borders.bottom))
        fill(cairo, borders.bottom.color, box.x, box.bottom() - borders.bottom.width, box.width, borders.bottom.width);
    if (draws(borders.left))
        fill(cairo, borders.left.color, box.x, box.y, borders.left.width, box.height);
    if (draws(borders.right))
        fill(cairo, borders.right.color, box.right() - borders.right.width, box.y, borders.right.width, box.height);
    cairo_restore(cairo);
}

void CairoContainer::set_caption(const litehtml::tchar_t* caption)
{
    m_title = caption ? caption : "";
}

void CairoContainer::set_base_url(const litehtml::tchar_t*)
{
}

void CairoContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&)
{
}

void CairoContainer::on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&)
{
}

void CairoContainer::set_cursor(const litehtml::tchar_t* cursor)
{
    m_cursor = cursor ? cursor : "auto";
}

void CairoContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    ui::GlibPtr<gchar> changed;
    if (tt == litehtml::text_transform_uppercase)
        changed.reset(g_utf8_strup(text.c_str(), -1));
    else if (tt == litehtml::text_transform_lowercase)
        changed.reset(g_utf8_strdown(text.c_str(), -1));
    if (changed)
        text = changed.get();
}

void CairoContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl)
{
    try {
        Url address = resolve(baseurl.empty() ? m_base : parse_address(baseurl), url);
        const FetchOutcome* outcome = m_loader.outcome(address);
        if (!outcome) {
            m_loader.want(address);
            m_stylesheets_missing = true;
            return;
        }
        if (!outcome->fetched)
            throw base::Error(outcome->error);
        text = page_text_utf8(outcome->fetched->bytes, outcome->fetched->content_type);
        baseurl = address.href();
    } catch (const base::Error& error) {
        m_stylesheet_problems.push_back(
            "the stylesheet " + url + " is not used: " + error.utf8());
    }
}

void CairoContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool)
{
    m_clips.push_back(pos);
}

void CairoContainer::del_clip()
{
    if (!m_clips.empty())
        m_clips.pop_back();
}

void CairoContainer::apply_clips(cairo_t* cairo) const
{
    for (const litehtml::position& clip : m_clips) {
        cairo_rectangle(cairo, clip.x, clip.y, clip.width, clip.height);
        cairo_clip(cairo);
    }
}

void CairoContainer::get_client_rect(litehtml::position& client) const
{
    client = { 0, 0, m_viewport_width, m_viewport_height };
}

std::shared_ptr<litehtml::element> CairoContainer::create_element(const litehtml::tchar_t* tag_name,
    const litehtml::string_map& attributes, const std::shared_ptr<litehtml::document>& doc)
{
    if (ascii_lower(tag_name) != "object")
        return nullptr;
    auto mark = attributes.find(k_object_key_attribute);
    return std::make_shared<ObjectBox>(doc, *this, mark == attributes.end() ? std::nullopt : object_key(mark->second));
}

void CairoContainer::get_media_features(litehtml::media_features& media) const
{
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = m_viewport_width;
    media.height = media.device_height = m_viewport_height;
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = k_pixels_per_inch;
}

void CairoContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    language = "ko";
    culture = "KR";
}

}
