#pragma once

// What litehtml asks of the browser while it lays out and draws a page, answered with Cairo and
// Pango: fonts (faces chosen as the controls' are, so that Korean text finds a Hangul face),
// text, backgrounds, borders, list markers, pictures (PageImages), the viewport and the page's
// stylesheets, both through the page's resource loader. A stylesheet the loader has not read yet
// is noted for it and left out; the view then reads it and builds the document again
// (stylesheets_missing). Problems with stylesheets wait for the document that is kept. Object elements become ObjectBox elements, each with the key
// of its element's mark, and are drawn by `draw_object`. The page's title and the cursor of the element
// under the mouse are kept for the window. UI thread only.

#include "platform/browser/page_images.h"
#include "platform/ui/geometry.h"
#include "platform/ui/graphics_ptr.h"

#include <litehtml/litehtml.h>

#include <functional>
#include <string>
#include <vector>


namespace tuvi::browser {

class CairoContainer final : public litehtml::document_container {
public:
    using DrawObject = std::function<void(cairo_t* cairo, int key, ui::Rect box)>;

    CairoContainer(Url base, ResourceLoader& loader, std::function<void(const std::string&)> problem);
    ~CairoContainer();
    CairoContainer(const CairoContainer&) = delete;
    CairoContainer& operator=(const CairoContainer&) = delete;

    // Before a document is built from the page: forgets what the last one missed.
    void start_document();
    // Whether the document built last left out a stylesheet the loader had not read.
    bool stylesheets_missing() const { return m_stylesheets_missing; }
    // Reports the problems with the stylesheets of the document built last.
    void report_stylesheet_problems();

    void set_viewport(int width, int height);
    void set_draw_object(DrawObject draw) { m_draw_object = std::move(draw); }
    void draw_object(cairo_t* cairo, int key, ui::Rect box) const;

    const std::string& title() const { return m_title; }
    // The CSS cursor of the element under the mouse ("auto" when none is set).
    const std::string& cursor() const { return m_cursor; }

    litehtml::uint_ptr create_font(const litehtml::tchar_t* face_name, int size, int weight,
        litehtml::font_style italic, unsigned int decoration, litehtml::font_metrics* metrics) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
        litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& size) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& background) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
        bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
        bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
        const litehtml::string_map& attributes, const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    // Applies the clips litehtml set, inside a cairo_save() the caller restores.
    void apply_clips(cairo_t* cairo) const;

    Url m_base;
    ResourceLoader& m_loader;
    std::function<void(const std::string&)> m_problem;
    PageImages m_images;
    bool m_stylesheets_missing { false };
    std::vector<std::string> m_stylesheet_problems;
    DrawObject m_draw_object;
    ui::MeasureContext m_measure;
    std::vector<litehtml::position> m_clips;
    int m_viewport_width { 0 };
    int m_viewport_height { 0 };
    std::string m_title;
    std::string m_cursor { "auto" };
};

}
