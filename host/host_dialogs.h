#pragma once

// The dialog service of a run without a window (tuvi run): every message box and modal form is
// answered by the next --answer word and shown as one UTF-8 line
// "dialog: CAPTION | TEXT | ANSWER" (line breaks in the text become blanks).
//
// A message box takes ok, cancel, yes or no; a word its buttons do not offer is reported and
// the box gets the answer of a user who dismisses it. A modal form takes ok, cancel, yes or no
// as its modal result, or the name of one of its components (any case): a radio button is
// chosen and the form confirmed with OK, a button is clicked. Its TEXT is its labels' captions.
// When the words run out, an information box gets ok, a question no (cancel when it offers OK
// and Cancel) and a modal form cancel. UI thread only.

#include "platform/ui/dialogs.h"

#include <deque>
#include <ostream>
#include <string>
#include <vector>

namespace tuvi::host {

class HostDialogs final : public ui::DialogService {
public:
    HostDialogs(std::vector<std::string> answers, std::ostream& out, std::ostream& err);

    ui::Answer message_box(const std::string& text, const std::string& caption, ui::MessageIcon icon,
        ui::MessageButtons buttons) override;
    int show_modal(ui::Form& form) override;

private:
    // The next --answer word, or `fallback` when none is left.
    std::string next_word(const std::string& fallback);
    // Acts on the form as the word says, inside its modal loop.
    void apply(ui::Form& form, const std::string& word);
    void print(const std::string& caption, const std::string& text, const std::string& answer);

    std::deque<std::string> m_answers;
    std::ostream& m_out;
    std::ostream& m_err;
};

}
