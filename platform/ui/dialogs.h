#pragma once

// What the controls call for user-facing messages and modal dialogs. The service is process-wide
// and replaceable: the host installs one that answers from its command line or shows real
// windows, tests install ScriptedDialogs. Until one is installed, an unattended service answers
// every dialog the way a user who dismisses it would (see default_answer; modal forms end at once
// with mrCancel). Texts are 8-bit, code page 949, as the controls hold them. UI thread only.

#include <string>

namespace tuvi::ui {

class Form;

enum class MessageIcon { information, question };
enum class MessageButtons { ok, yes_no, ok_cancel };
enum class Answer { ok, yes, no, cancel };

class DialogService {
public:
    virtual ~DialogService() = default;

    // Shows a message box and returns the button the user chose.
    virtual Answer message_box(const std::string& text, const std::string& caption, MessageIcon icon,
        MessageButtons buttons)
        = 0;

    // Shows `form` modally and returns its modal result; implementations run the form's nested
    // loop with Form::run_modal_loop() so that timers and sockets go on meanwhile.
    virtual int show_modal(Form& form) = 0;
};

// The installed service, or the unattended one.
DialogService& dialog_service();

// Installs `service` (not owned; it must stay alive while installed); null goes back to the
// unattended service. Returns the service installed before (null for the unattended one).
DialogService* set_dialog_service(DialogService* service);

// dialog_service().message_box(...), for the controls.
Answer message_box(const std::string& text, const std::string& caption, MessageIcon icon,
    MessageButtons buttons);

// The answer of a user who just dismisses the box: OK for an OK box, No for a Yes/No box (a
// confirmation, where only Yes proceeds), Cancel for an OK/Cancel box.
Answer default_answer(MessageButtons buttons);

// The modal result a dialog answer stands for: mrOk, mrYes, mrNo, mrCancel.
int modal_result_of(Answer answer);

}
