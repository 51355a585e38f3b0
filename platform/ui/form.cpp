#include "platform/ui/form.h"

#include "platform/base/text.h"
#include "platform/loop/loop.h"
#include "platform/ui/button.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/handler.h"
#include "platform/ui/painting.h"

#include <algorithm>

namespace tuvi::ui {

Form::Form(Component* owner)
    : Control(owner)
{
    set_visible(false);
}

Form::~Form()
{
    call_handler(on_destroy);
}

void Form::draw(cairo_t* cairo) const
{
    Rect area { 0, 0, width(), height() };
    fill_rect(cairo, area, color());
    switch (m_ax_border_style) {
    case afbSingle:
        frame_rect(cairo, area, clBlack);
        break;
    case afbSunken:
        draw_bevel(cairo, draw_bevel(cairo, area, Bevel::lowered), Bevel::lowered);
        break;
    case afbRaised:
        draw_bevel(cairo, draw_bevel(cairo, area, Bevel::raised), Bevel::raised);
        break;
    case afbNone:
        break;
    }
}

void Form::finish_create()
{
    if (m_created)
        return;
    m_created = true;
    call_handler(on_create);
}

void Form::activate()
{
    if (m_active)
        return;
    m_active = true;
    call_handler(on_activate);
}

void Form::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    call_handler(on_deactivate);
}

namespace {

// The focusable controls inside `control`, children in tab order (ties: the order they were
// added), each before the controls inside it.
void collect_tab_sequence(Control& control, std::vector<Control*>& sequence)
{
    std::vector<Control*> children = control.children();
    std::stable_sort(children.begin(), children.end(),
        [](const Control* a, const Control* b) { return a->tab_order() < b->tab_order(); });
    for (Control* child : children) {
        if (!child->visible() || !child->enabled())
            continue;
        if (child->can_focus())
            sequence.push_back(child);
        collect_tab_sequence(*child, sequence);
    }
}

// The first shown, enabled button of the form that `matches`, or null.
Button* find_button(Control& control, const std::function<bool(const Button&)>& matches)
{
    for (Control* child : control.children()) {
        if (!child->visible() || !child->enabled())
            continue;
        if (auto* button = dynamic_cast<Button*>(child); button && matches(*button))
            return button;
        if (Button* inner = find_button(*child, matches))
            return inner;
    }
    return nullptr;
}

// The button Enter or Escape stands for: the one marked default or cancel, else the one that ends
// the dialog with OK or Cancel.
Button* dialog_button(Form& form, bool enter)
{
    if (Button* marked = find_button(form, [enter](const Button& b) { return enter ? b.is_default() : b.cancel(); }))
        return marked;
    int result = enter ? mrOk : mrCancel;
    return find_button(form, [result](const Button& b) { return b.modal_result() == result; });
}

}

bool Form::set_focus(Control* control)
{
    if (control && (form_of(*control) != this || !control->can_focus()))
        return false;
    move_focus(control);
    return true;
}

// The controls that show the focus draw again.
void Form::move_focus(Control* control)
{
    Control* before = m_focus.get();
    if (before == control)
        return;
    m_focus = control;
    if (before)
        before->invalidate();
    if (control)
        control->invalidate();
}

std::vector<Control*> Form::tab_sequence()
{
    std::vector<Control*> sequence;
    collect_tab_sequence(*this, sequence);
    return sequence;
}

bool Form::focus_next(bool forward)
{
    std::vector<Control*> sequence = tab_sequence();
    if (sequence.empty())
        return false;
    auto at = std::find(sequence.begin(), sequence.end(), focused());
    size_t count = sequence.size();
    size_t next;
    if (at == sequence.end())
        next = forward ? 0 : count - 1;
    else {
        size_t index = static_cast<size_t>(at - sequence.begin());
        next = forward ? (index + 1) % count : (index + count - 1) % count;
    }
    move_focus(sequence[next]);
    return true;
}

bool Form::key_down(KeyCode key, ShiftState shift)
{
    WeakRef<Form> self(this);
    Control* target = focused();
    if (m_key_preview || !target) {
        call_handler(on_key_down, key, shift);
        if (key == 0 || !self)
            return true;
    }
    if (target && (target = focused())) {
        target->key_down(key, shift);
        if (key == 0 || !self)
            return true;
    }
    switch (key) {
    case VK_TAB:
        return focus_next((shift & ssShift) == 0);
    case VK_RETURN:
        if (auto* button = dynamic_cast<Button*>(focused()))
            return button->click(), true;
        if (Button* button = dialog_button(*this, true))
            return button->click(), true;
        return false;
    case VK_ESCAPE:
        if (Button* button = dialog_button(*this, false))
            return button->click(), true;
        if (!m_in_modal_loop)
            return false;
        set_modal_result(mrCancel);
        return true;
    default:
        return false;
    }
}

char Form::key_press(char key)
{
    WeakRef<Form> self(this);
    call_handler(on_key_press, key);
    if (key == 0 || !self)
        return key;
    if (Control* target = focused())
        target->key_press(key);
    return key;
}

void Form::text_input(std::string_view utf8)
{
    WeakRef<Form> self(this);
    for (char byte : base::utf8_to_ansi(utf8)) {
        if (!self)
            return;
        key_press(byte);
    }
}

void Form::paint()
{
    call_handler(on_paint);
}

int Form::show_modal()
{
    return dialog_service().show_modal(*this);
}

int Form::run_modal_loop()
{
    WeakRef<Form> self(this);
    m_modal_result = mrNone;
    m_in_modal_loop = true;
    show();
    if (!focused())
        focus_next();
    auto leave = [&] {
        m_in_modal_loop = false;
        hide();
    };
    try {
        loop::Loop::current().run_until([&] { return !self || m_modal_result != mrNone; });
    } catch (...) {
        if (self)
            leave();
        throw;
    }
    if (!self)
        return mrCancel;
    leave();
    if (m_modal_result == mrNone)
        m_modal_result = mrCancel;
    return m_modal_result;
}

void Form::close()
{
    bool can_close = true;
    call_handler(on_close_query, can_close);
    if (!can_close)
        return;
    CloseAction action = caHide;
    call_handler(on_close, action);
    if (m_in_modal_loop) {
        if (m_modal_result == mrNone)
            m_modal_result = mrCancel;
        return;
    }
    if (action == caHide)
        hide();
    else if (action == caFree)
        release();
}

void Form::release()
{
    WeakRef<Form> self(this);
    loop::Loop::current().post([self] {
        if (Form* form = self.get())
            delete form;
    });
}

void Form::mouse_down(MouseButton button, int x, int y, ShiftState keys)
{
    focus_at(x, y);
    m_mouse.press(button, x, y, keys, false);
}

void Form::mouse_double_click(MouseButton button, int x, int y, ShiftState keys)
{
    focus_at(x, y);
    m_mouse.press(button, x, y, keys, true);
}

void Form::focus_at(int x, int y)
{
    // Whoever feeds the form input shows it: its own Visible is not looked at, as for the mouse.
    if (!enabled())
        return;
    for (Control* c = child_at(x, y); c && c != this; c = c->parent()) {
        if (c->can_focus()) {
            move_focus(c);
            return;
        }
    }
}

void Form::mouse_move(int x, int y, ShiftState keys)
{
    m_mouse.move(x, y, keys);
}

void Form::mouse_up(MouseButton button, int x, int y, ShiftState keys)
{
    m_mouse.release(button, x, y, keys);
}

Form* form_of(Control& control)
{
    return const_cast<Form*>(form_of(static_cast<const Control&>(control)));
}

const Form* form_of(const Control& control)
{
    for (const Control* c = &control; c; c = c->parent()) {
        if (const auto* form = dynamic_cast<const Form*>(c))
            return form;
    }
    return nullptr;
}

Font parent_font(const Control& control)
{
    const Form* form = form_of(control);
    return form ? form->font() : Font {};
}

}
