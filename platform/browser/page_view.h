#pragma once

// A page laid out and drawn by litehtml: built from the page's HTML once it has loaded, laid out
// at the viewport's width (again when the width changes), drawn with Cairo. Each object element
// is a box of its own size in which the control of that element draws: the view sizes the
// control's form to the box (the control lays itself out again) and shows it. Boxes are found
// by point for the mouse. UI thread only.

#include "platform/browser/page_outline.h"
#include "platform/browser/resource_loader.h"
#include "platform/browser/url.h"
#include "platform/ui/form.h"
#include "platform/ui/geometry.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;

namespace tuvi::browser {

class CairoContainer;

class PageView {
public:
    // The form of the object element `key` (ObjectElement::key), or null when it has none.
    using ObjectForm = std::function<ui::Form*(int key)>;

    // `utf8_html` is the part of the page that was read and run (PageOutline::read_bytes), and
    // `outline` what was made of it. Stylesheets and pictures come through `loader`, which must
    // outlive the view: what the document names is read before it is first laid out, and what
    // it names later (a style the mouse brings) before the next layout or drawing.
    PageView(std::string_view utf8_html, const PageOutline& outline, Url base, ObjectForm object_form,
        ResourceLoader& loader, std::function<void(const std::string&)> problem);
    ~PageView();
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    // Lays the page out for a viewport of that size when it is not laid out for it yet; the
    // controls' forms take their boxes' sizes.
    void layout(int width, int height);
    // The laid-out page's height (at least the viewport's).
    int height() const;

    // Draws the part `area` of the page; the origin of `cairo` is the page's top-left corner.
    void draw(cairo_t* cairo, ui::Rect area);

    // The document's title (UTF-8), empty when it has none.
    const std::string& title() const;
    // The CSS cursor of what lies at the point (a page element's, "auto" for none).
    std::string page_cursor_at(int x, int y);

    struct PlacedForm {
        ui::Form* form { nullptr };
        ui::Rect box;
    };
    // The onclick attribute (UTF-8) of the element at the point or of the nearest element around
    // it that has one; empty when none has.
    std::string onclick_at(int x, int y) const;

    // The control whose box holds the point (the topmost of the last layout), or a null form.
    PlacedForm form_at(int x, int y) const;
    // The first control in the page (document order) that shows in a box of some size, or null:
    // the one keys go to before the learner has clicked one.
    ui::Form* first_form() const;
    // An area of the page (its coordinates) to draw again: a control of the page marked a part of
    // itself, here moved to where its box shows it.
    std::function<void(ui::Rect area)> on_invalidate;

    // Where the form's box is, or an empty rectangle.
    ui::Rect box_of(const ui::Form& form) const;

private:
    void place_forms();

    struct Parts;
    ResourceLoader& m_loader;
    std::unique_ptr<Parts> m_parts;
    ObjectForm m_object_form;
    std::vector<PlacedForm> m_placed;
    // The forms whose OnInvalidate this view set, to be let go when it goes.
    std::vector<ui::WeakRef<ui::Form>> m_hooked;
    // Forms shown once, when first placed; the page may hide them later.
    std::set<const ui::Form*> m_shown;
    int m_width { -1 };
    int m_height { -1 };
};

}
