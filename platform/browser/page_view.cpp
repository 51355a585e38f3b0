/*
 * Builds a litehtml document from a page's HTML, lays it out for a viewport, paints it with Cairo
 * and sets each object element's control form over that element's box. The constructor points the
 * container's object drawing at the form the ObjectForm callback returns for a key. It then
 * rebuilds the document until no named stylesheet is left unread. layout renders the document and
 * calls place_forms, which rebuilds m_placed and routes each form's on_invalidate back through the
 * view. form_at, first_form and box_of read m_placed, so they reflect the last layout only.
 */
#include "platform/browser/page_view.h"

#include "platform/browser/cairo_container.h"
#include "platform/browser/object_box.h"
#include "platform/browser/object_marks.h"
#include "platform/browser/user_agent_style.h"
#include "platform/ui/handler.h"
#include "platform/ui/rendering.h"

#include <algorithm>
#include <cairo.h>

namespace tuvi::browser {

// document is declared last, so it is destroyed before the container and context it was created
// with.
struct PageView::Parts {
    Parts(Url base, ResourceLoader& loader, std::function<void(const std::string&)> problem)
        : container(std::move(base), loader, std::move(problem))
    {
        // The user-agent sheet goes into the context once, before any document is made from it.
        context.load_master_stylesheet(k_user_agent_style);
    }

    CairoContainer container;
    litehtml::context context;
    litehtml::document::ptr document;
};

namespace {

// The colour of the page's ground: the root's background, else the body's (which a page's CSS
// usually sets and which then covers the whole canvas), else white.
litehtml::web_color ground_color(const litehtml::element::ptr& root)
{
    litehtml::web_color white(255, 255, 255);
    if (!root)
        return white;
    // An alpha of 0 counts as no colour, so a transparent root background falls through to the
    // body's.
    if (const litehtml::background* own = root->get_background(true); own && own->m_color.alpha > 0)
        return own->m_color;
    litehtml::element::ptr body = root->select_one("body");
    if (const litehtml::background* bg = body ? body->get_background(true) : nullptr; bg && bg->m_color.alpha > 0)
        return bg->m_color;
    return white;
}

// Walks the tree depth-first in document order, so m_placed and first_form follow that order.
void collect_boxes(const litehtml::element::ptr& element, std::vector<std::shared_ptr<ObjectBox>>& boxes)
{
    if (auto box = std::dynamic_pointer_cast<ObjectBox>(element))
        boxes.push_back(box);
    for (size_t i = 0; i < element->get_children_count(); ++i)
        collect_boxes(element->get_child(static_cast<int>(i)), boxes);
}

}

PageView::PageView(std::string_view utf8_html, const PageOutline& outline, Url base, ObjectForm object_form,
    ResourceLoader& loader, std::function<void(const std::string&)> problem)
    : m_loader(loader)
    , m_parts(std::make_unique<Parts>(std::move(base), loader, std::move(problem)))
    , m_object_form(std::move(object_form))
{
    // The form repaints itself and is then drawn with the origin moved to the box's top-left, so
    // it draws in its own coordinates. The save/restore keeps that translation out of the rest of
    // the page. A key with no form, or a hidden form, draws nothing.
    m_parts->container.set_draw_object([this](cairo_t* cairo, int key, ui::Rect box) {
        ui::Form* form = m_object_form ? m_object_form(key) : nullptr;
        if (!form || !form->visible())
            return;
        form->paint();
        cairo_save(cairo);
        cairo_translate(cairo, box.left, box.top);
        ui::draw_control(*form, cairo);
        cairo_restore(cairo);
    });
    // The document is parsed from this marked copy, not from utf8_html itself.
    std::string html = mark_objects(utf8_html, outline);
    // Each round reads the stylesheets the last one named, until the document names none unread
    // (one round more for each level of @import).
    do {
        m_loader.load_wanted();
        m_parts->container.start_document();
        m_parts->document = litehtml::document::createFromUTF8(html.c_str(), &m_parts->container, &m_parts->context);
    } while (m_parts->container.stylesheets_missing());
    m_parts->container.report_stylesheet_problems();
}

PageView::~PageView()
{
    // The on_invalidate lambdas capture this, so every form still alive is unhooked before the
    // view goes.
    for (const ui::WeakRef<ui::Form>& hooked : m_hooked) {
        if (ui::Form* form = hooked.get())
            form->on_invalidate = nullptr;
    }
}

void PageView::layout(int width, int height)
{
    // An unchanged size skips everything, load_wanted included; the first call always proceeds
    // because both fields start at -1.
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    m_loader.load_wanted();
    m_parts->container.set_viewport(width, height);
    // The viewport is set first so that media_changed sees the new size before rendering.
    m_parts->document->media_changed();
    m_parts->document->render(width);
    // Placements come from the render just done, so the forms are placed after it.
    place_forms();
}

int PageView::height() const
{
    // A document 300 high in a viewport 600 high gives 600.
    return std::max(m_parts->document->height(), m_height);
}

void PageView::draw(cairo_t* cairo, ui::Rect area)
{
    m_loader.load_wanted();
    cairo_save(cairo);
    cairo_rectangle(cairo, area.left, area.top, area.width(), area.height());
    cairo_clip(cairo);
    // The ground colour fills the clipped area first, so parts the document leaves transparent
    // show the page colour.
    litehtml::web_color ground = ground_color(m_parts->document->root());
    cairo_set_source_rgb(cairo, ground.red / 255.0, ground.green / 255.0, ground.blue / 255.0);
    cairo_paint(cairo);
    litehtml::position clip { area.left, area.top, area.width(), area.height() };
    m_parts->document->draw(reinterpret_cast<litehtml::uint_ptr>(cairo), 0, 0, &clip);
    cairo_restore(cairo);
}

const std::string& PageView::title() const
{
    return m_parts->container.title();
}

std::string PageView::page_cursor_at(int x, int y)
{
    litehtml::position::vector redraw;
    // Only the hover state matters here; the redraw rectangles are dropped and the cursor is read
    // back from the container.
    m_parts->document->on_mouse_over(x, y, x, y, redraw);
    return m_parts->container.cursor();
}

std::string PageView::onclick_at(int x, int y) const
{
    litehtml::element::ptr root = m_parts->document->root();
    // Climbs from the deepest element at the point through its parents, so the nearest onclick
    // wins; with no root the loop never runs.
    for (litehtml::element::ptr element = root ? root->get_element_by_point(x, y, x, y) : nullptr; element;
         element = element->parent()) {
        if (const char* script = element->get_attr("onclick"))
            return script;
    }
    return {};
}

PageView::PlacedForm PageView::form_at(int x, int y) const
{
    // Searching from the back lets the control placed later win where boxes overlap. Bounds are
    // half-open: for a box from left 10 to right 20, x = 20 misses.
    for (auto it = m_placed.rbegin(); it != m_placed.rend(); ++it) {
        const ui::Rect& box = it->box;
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
            return *it;
    }
    return {};
}

ui::Form* PageView::first_form() const
{
    for (const PlacedForm& placed : m_placed) {
        // Hidden forms and forms in zero-sized boxes are skipped.
        if (placed.form && placed.form->visible() && placed.box.width() > 0 && placed.box.height() > 0)
            return placed.form;
    }
    return nullptr;
}

ui::Rect PageView::box_of(const ui::Form& form) const
{
    for (const PlacedForm& placed : m_placed) {
        if (placed.form == &form)
            return placed.box;
    }
    return {};
}

void PageView::place_forms()
{
    std::vector<std::shared_ptr<ObjectBox>> boxes;
    collect_boxes(m_parts->document->root(), boxes);
    // m_placed is rebuilt on each layout, while m_shown and m_hooked keep what earlier layouts
    // added.
    m_placed.clear();
    for (const auto& box : boxes) {
        // A box without a key, or a view without an ObjectForm, gets no control.
        ui::Form* form = m_object_form && box->key() ? m_object_form(*box->key()) : nullptr;
        if (!form)
            continue;
        litehtml::position at = box->get_placement();
        // The form is sized at its own origin; its place on the page lives only in m_placed.
        form->set_bounds(0, 0, at.width, at.height);
        // show runs only on a form's first insertion, so a later layout does not show again a form
        // the page has hidden.
        if (m_shown.insert(form).second)
            form->show();
        ui::Rect placed { at.x, at.y, at.x + at.width, at.y + at.height };
        m_placed.push_back({ form, placed });
        m_hooked.push_back(form);
        // placed is captured by value, so an area the form marks is offset by its box's corner. An
        // area starting at (2,3) in a box at (100,50) reaches on_invalidate at (102,53).
        form->on_invalidate = [this, placed](ui::Rect area) {
            ui::call_handler(on_invalidate, ui::moved(area, placed.left, placed.top));
        };
    }
}

}
