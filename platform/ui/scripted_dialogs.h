#pragma once

// A dialog service for tests: it records every dialog and answers from a queue, like a user who
// follows a script. Install it with set_dialog_service() and uninstall it before it goes.
//
// A message box takes the next answer; it must be one the box offers (OK for an OK box, Yes or No
// for a Yes/No box), else the box throws tuvi::base::Error. A modal form takes the next answer as
// its modal result, or runs the next modal action: a callback that gets the form inside its nested
// loop, may set its controls (check a radio button...) and then clicks a button or sets
// ModalResult; a form the action leaves open ends with mrCancel. With the queue empty a message
// box gets default_answer() (OK, or No for Yes/No) and a modal form ends with mrCancel.
// Texts are code page 949, as the controls hold them. UI thread only.

#include "platform/ui/dialogs.h"
#include "platform/ui/modal_result.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tuvi::ui {

class ScriptedDialogs final : public DialogService {
public:
    enum class Kind { message_box, modal_form };

    struct Record {
        Kind kind { Kind::message_box };
        // A message box's caption, or a modal form's Caption.
        std::string caption;
        // Message boxes only.
        std::string text;
        MessageIcon icon { MessageIcon::information };
        MessageButtons buttons { MessageButtons::ok };
        Answer answer { Answer::ok };
        // Modal forms only: the result the form ended with.
        int modal_result { mrNone };
    };

    using ModalAction = std::function<void(Form& form)>;

    void add_answer(Answer answer);
    void add_modal_action(ModalAction action);
    std::size_t pending_answers() const { return m_script.size(); }

    // Every dialog so far, in the order they were opened.
    const std::vector<Record>& records() const { return m_records; }

    Answer message_box(const std::string& text, const std::string& caption, MessageIcon icon,
        MessageButtons buttons) override;
    int show_modal(Form& form) override;

private:
    struct Step {
        std::optional<Answer> answer;
        ModalAction action;
    };

    std::deque<Step> m_script;
    std::vector<Record> m_records;
};

}
