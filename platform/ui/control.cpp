#include "platform/ui/control.h"

#include "platform/base/error.h"
#include "platform/ui/alignment.h"
#include "platform/ui/form.h"
#include "platform/ui/handler.h"

#include <algorithm>

namespace tuvi::ui {

Control::Control(Component* owner)
    : Component(owner)
{
}

Control::~Control()
{
    mark_destroying();
    for (Control* child : m_children)
        child->m_parent = nullptr;
    m_children.clear();
    if (!m_parent)
        return;
    std::erase(m_parent->m_children, this);
    bool owner_going = owner() && owner()->being_destroyed();
    if (m_visible && !owner_going && !m_parent->being_destroyed())
        m_parent->invalidate(m_bounds);
    if (m_align != alNone && m_visible && !owner_going && !m_parent->being_destroyed())
        m_parent->realign();
}

void Control::set_parent(Control* parent)
{
    if (parent == m_parent)
        return;
    for (const Control* above = parent; above; above = above->m_parent) {
        if (above == this)
            throw base::Error((name().empty() ? std::string("A control") : "The control " + name())
                + " cannot be placed inside itself or inside one of its own children.");
    }
    Control* old_parent = m_parent;
    invalidate_place();
    if (old_parent)
        std::erase(old_parent->m_children, this);
    m_parent = parent;
    if (parent)
        parent->m_children.push_back(this);
    invalidate_place();
    if (m_align == alNone || !m_visible)
        return;
    if (old_parent)
        old_parent->realign();
    if (parent)
        parent->realign();
}

void Control::bring_to_front()
{
    if (!m_parent)
        return;
    std::erase(m_parent->m_children, this);
    m_parent->m_children.push_back(this);
    invalidate();
}

void Control::set_enabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    invalidate();
}

void Control::set_color(int32_t color)
{
    m_color = color;
    m_parent_color = false;
    invalidate();
}

void Control::set_parent_color(bool parent_color)
{
    m_parent_color = parent_color;
    invalidate();
}

void Control::invalidate()
{
    invalidate({ 0, 0, width(), height() });
}

void Control::invalidate(Rect area)
{
    const Control* control = this;
    for (; control->m_parent; control = control->m_parent) {
        if (!control->m_visible)
            return;
        area = intersection(area, { 0, 0, control->width(), control->height() });
        if (area.empty())
            return;
        area = moved(area, control->left(), control->top());
    }
    // The outermost control is drawn by whoever shows it, whatever its own Visible says.
    area = intersection(area, { 0, 0, control->width(), control->height() });
    if (!area.empty())
        call_handler(control->on_invalidate, area);
}

void Control::invalidate_place()
{
    if (!m_parent)
        invalidate();
    else if (m_visible)
        m_parent->invalidate(m_bounds);
}

void Control::set_bounds(int left, int top, int width, int height)
{
    Rect bounds { left, top, left + std::max(width, 0), top + std::max(height, 0) };
    if (bounds == m_bounds)
        return;
    Rect old = m_bounds;
    invalidate_place();
    m_bounds = bounds;
    invalidate_place();
    WeakRef<Control> self(this);
    // The parent may put an aligned control back where its alignment says; it calls set_bounds
    // again then, and the resize below only sees where the control ends up.
    if (m_visible)
        realign_parent();
    if (!self || (m_bounds.width() == old.width() && m_bounds.height() == old.height()))
        return;
    realign();
    call_handler(on_resize);
}

void Control::set_align(Align align)
{
    if (align == m_align)
        return;
    Align old = m_align;
    m_align = align;
    if (m_parent && m_visible && (old != alNone || align != alNone))
        m_parent->realign();
}

void Control::set_visible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_parent)
        m_parent->invalidate(m_bounds);
    else
        invalidate();
    realign_parent();
}

void Control::realign_parent()
{
    if (m_parent && m_align != alNone)
        m_parent->realign();
}

void Control::realign()
{
    if (m_aligning)
        return;
    m_aligning = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done { m_aligning };
    align_children(*this);
}

Control* Control::control_at(int x, int y)
{
    if (!m_visible || !m_enabled || x < 0 || y < 0 || x >= width() || y >= height())
        return nullptr;
    Control* child = child_at(x, y);
    return child ? child : this;
}

int16_t Control::cursor_at(int x, int y)
{
    for (Control* c = control_at(x, y); c; c = c->parent()) {
        if (c->cursor() != crDefault)
            return c->cursor();
    }
    return crArrow;
}

Control* Control::child_at(int x, int y)
{
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        Control* child = *it;
        if (Control* hit = child->control_at(x - child->left(), y - child->top()))
            return hit;
    }
    return nullptr;
}

Point Control::position_in(const Control& ancestor) const
{
    Point position;
    for (const Control* c = this; c != &ancestor && c->m_parent; c = c->m_parent) {
        position.x += c->left();
        position.y += c->top();
    }
    return position;
}

void Control::click()
{
    call_handler(on_click);
}

void Control::dbl_click()
{
    call_handler(on_dbl_click);
}

bool Control::can_focus() const
{
    if (!m_tab_stop)
        return false;
    for (const Control* c = this; c; c = c->m_parent) {
        if (!c->m_visible && c->m_parent)
            return false;
        if (!c->m_enabled)
            return false;
    }
    return true;
}

bool Control::focused() const
{
    const Form* form = form_of(*this);
    return form && form->focused() == this;
}

void Control::key_down(KeyCode& key, ShiftState shift)
{
    call_handler(on_key_down, key, shift);
}

void Control::key_press(char&)
{
}

int32_t Control::shown_color() const
{
    return m_parent_color && m_parent ? m_parent->shown_color() : m_color;
}

void Control::draw(cairo_t*) const
{
}

void Control::raise_mouse_down(MouseButton button, ShiftState shift, int x, int y)
{
    call_handler(on_mouse_down, button, shift, x, y);
}

void Control::raise_mouse_move(ShiftState shift, int x, int y)
{
    call_handler(on_mouse_move, shift, x, y);
}

void Control::raise_mouse_up(MouseButton button, ShiftState shift, int x, int y)
{
    call_handler(on_mouse_up, button, shift, x, y);
}

}
