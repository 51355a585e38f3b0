#pragma once

// The form a message box shows in a window: an information or question sign, the text, and
// the buttons the box offers (OK; Yes and No; OK and Cancel), each ending the form with its
// answer's modal result. The first button is the default (Enter), the last the cancel one
// (Escape). Texts are code page 949. UI thread only.

#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"

#include <memory>
#include <string>

namespace tuvi::host {

std::unique_ptr<ui::Form> make_message_box_form(const std::string& text, const std::string& caption,
    ui::MessageIcon icon, ui::MessageButtons buttons);

// The answer a message box form ended with; closing it without a button is the dismissal
// answer (default_answer).
ui::Answer answer_of(int modal_result, ui::MessageButtons buttons);

}
