/*
 * Implements the dialog service on WindowSystem: each dialog opens as a modal window, waits in the
 * form's nested loop, then closes.
 */
#include "host/window_dialogs.h"

#include "host/form_window.h"
#include "host/message_box_form.h"

namespace tuvi::host {

ui::Answer WindowDialogs::message_box(const std::string& text, const std::string& caption, ui::MessageIcon icon,
    ui::MessageButtons buttons)
{
    std::unique_ptr<ui::Form> form = make_message_box_form(text, caption, icon, buttons);
    return answer_of(show_modal(*form), buttons);
}

int WindowDialogs::show_modal(ui::Form& form)
{
    FormWindow content(form);
    // Sized to the form, not resizable, modal.
    int id = m_windows.open(content, form.width(), form.height(), false, true);
    int result = form.run_modal_loop();
    m_windows.close(id);
    return result;
}

}
