#include "platform/ui/form.h"

#include "platform/loop/loop.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/handler.h"
#include "platform/ui/painting.h"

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

char Form::key_press(char key)
{
    call_handler(on_key_press, key);
    return key;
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
    m_mouse.press(button, x, y, keys, false);
}

void Form::mouse_double_click(MouseButton button, int x, int y, ShiftState keys)
{
    m_mouse.press(button, x, y, keys, true);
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
