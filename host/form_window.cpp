#include "host/form_window.h"

#include "platform/base/text.h"
#include "platform/ui/button.h"
#include "platform/ui/modal_result.h"

#include <functional>

namespace tuvi::host {

namespace {

constexpr char k_enter = '\r';
constexpr char k_escape = 27;

// The first enabled, visible button of the form that `matches`, or null.
ui::Button* find_button(ui::Control& control, const std::function<bool(const ui::Button&)>& matches)
{
    for (ui::Control* child : control.children()) {
        if (!child->visible() || !child->enabled())
            continue;
        if (auto* button = dynamic_cast<ui::Button*>(child); button && matches(*button))
            return button;
        if (ui::Button* inner = find_button(*child, matches))
            return inner;
    }
    return nullptr;
}

// The button a key stands for: the one marked default (Enter) or cancel (Escape), else the one
// that ends the dialog with OK or Cancel.
ui::Button* button_for(ui::Form& form, bool enter)
{
    int result = enter ? ui::mrOk : ui::mrCancel;
    if (ui::Button* marked = find_button(form, [enter](const ui::Button& b) { return enter ? b.is_default() : b.cancel(); }))
        return marked;
    return find_button(form, [result](const ui::Button& b) { return b.modal_result() == result; });
}

}


void FormWindow::mouse_down(ui::MouseButton button, int x, int y, ui::ShiftState keys, bool second_of_double)
{
    if (second_of_double)
        m_form.mouse_double_click(button, x, y, keys);
    else
        m_form.mouse_down(button, x, y, keys);
}

void FormWindow::key_press(char key)
{
    if (m_form.key_press(key) == 0)
        return;
    if (key != k_enter && key != k_escape)
        return;
    if (ui::Button* button = button_for(m_form, key == k_enter))
        button->click();
    else if (key == k_escape)
        m_form.set_modal_result(ui::mrCancel);
}

std::string FormWindow::title()
{
    return base::ansi_to_utf8(m_form.caption());
}

}
