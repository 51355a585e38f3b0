#include "host/form_window.h"

#include "platform/base/text.h"

namespace tuvi::host {

void FormWindow::mouse_down(ui::MouseButton button, int x, int y, ui::ShiftState keys, bool second_of_double)
{
    if (second_of_double)
        m_form.mouse_double_click(button, x, y, keys);
    else
        m_form.mouse_down(button, x, y, keys);
}

std::string FormWindow::title()
{
    return base::ansi_to_utf8(m_form.caption());
}

}
