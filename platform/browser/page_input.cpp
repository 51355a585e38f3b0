#include "platform/browser/page_input.h"

#include "platform/browser/page_view.h"
#include "platform/ui/cursors.h"
#include "platform/ui/handler.h"

#include <utility>

namespace tuvi::browser {

namespace {

int16_t cursor_of_css(const std::string& css)
{
    if (css == "pointer")
        return ui::crHandPoint;
    if (css == "text")
        return ui::crIBeam;
    if (css == "crosshair")
        return ui::crCross;
    if (css == "wait")
        return ui::crHourGlass;
    return ui::crArrow;
}

}

PageInput::Target PageInput::target_at(int x, int y) const
{
    PageView* view = m_view();
    if (!view)
        return {};
    if (ui::Form* captured = m_capture.get()) {
        ui::Rect box = view->box_of(*captured);
        return { captured, x - box.left, y - box.top };
    }
    PageView::PlacedForm placed = view->form_at(x, y);
    if (!placed.form || !placed.form->visible())
        return {};
    return { placed.form, x - placed.box.left, y - placed.box.top };
}

void PageInput::mouse_down(ui::MouseButton button, int x, int y, ui::ShiftState keys, bool second_of_double)
{
    Target target = target_at(x, y);
    if (!target.form) {
        PageView* view = m_view();
        if (button == ui::mbLeft && view)
            m_pressed_script = view->onclick_at(x, y);
        return;
    }
    m_capture = target.form;
    m_focus = target.form;
    m_buttons |= ui::button_flag(button);
    if (second_of_double)
        target.form->mouse_double_click(button, target.x, target.y, keys);
    else
        target.form->mouse_down(button, target.x, target.y, keys);
}

void PageInput::mouse_move(int x, int y, ui::ShiftState keys)
{
    Target target = target_at(x, y);
    if (target.form)
        target.form->mouse_move(target.x, target.y, keys);
}

void PageInput::mouse_up(ui::MouseButton button, int x, int y, ui::ShiftState keys)
{
    Target target = target_at(x, y);
    m_buttons &= ~ui::button_flag(button);
    if (m_buttons == 0)
        m_capture = {};
    if (target.form) {
        target.form->mouse_up(button, target.x, target.y, keys);
        return;
    }
    PageView* view = m_view();
    if (button != ui::mbLeft || !view || m_pressed_script.empty())
        return;
    std::string script = std::exchange(m_pressed_script, {});
    if (view->onclick_at(x, y) == script)
        ui::call_handler(on_page_click, script);
}

ui::Form* PageInput::focus() const
{
    if (ui::Form* form = m_focus.get())
        return form;
    PageView* view = m_view();
    return view ? view->first_form() : nullptr;
}

bool PageInput::key_down(ui::KeyCode key, ui::ShiftState shift)
{
    ui::Form* form = focus();
    return form && form->key_down(key, shift);
}

bool PageInput::key_press(char key)
{
    ui::Form* form = focus();
    if (!form)
        return false;
    form->key_press(key);
    return true;
}

void PageInput::text_input(std::string_view utf8)
{
    if (ui::Form* form = focus())
        form->text_input(utf8);
}

int16_t PageInput::cursor_at(int x, int y)
{
    PageView* view = m_view();
    if (!view)
        return ui::crArrow;
    Target target = target_at(x, y);
    if (target.form)
        return target.form->cursor_at(target.x, target.y);
    return cursor_of_css(view->page_cursor_at(x, y));
}

}
