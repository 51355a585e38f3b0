#include "platform/ui/dialogs.h"

#include "platform/ui/form.h"

namespace tuvi::ui {

namespace {

// The service in force until one is installed: no window, no user; every dialog is dismissed.
class UnattendedDialogs final : public DialogService {
public:
    Answer message_box(const std::string&, const std::string&, MessageIcon, MessageButtons buttons) override
    {
        return default_answer(buttons);
    }

    int show_modal(Form& form) override
    {
        form.set_modal_result(mrCancel);
        return mrCancel;
    }
};

UnattendedDialogs g_unattended;
DialogService* g_installed = nullptr;

}

DialogService& dialog_service()
{
    return g_installed ? *g_installed : g_unattended;
}

DialogService* set_dialog_service(DialogService* service)
{
    DialogService* previous = g_installed;
    g_installed = service;
    return previous;
}

Answer message_box(const std::string& text, const std::string& caption, MessageIcon icon,
    MessageButtons buttons)
{
    return dialog_service().message_box(text, caption, icon, buttons);
}

Answer default_answer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::yes_no:
        return Answer::no;
    case MessageButtons::ok_cancel:
        return Answer::cancel;
    case MessageButtons::ok:
        break;
    }
    return Answer::ok;
}

int modal_result_of(Answer answer)
{
    switch (answer) {
    case Answer::ok:
        return mrOk;
    case Answer::yes:
        return mrYes;
    case Answer::no:
        return mrNo;
    case Answer::cancel:
        break;
    }
    return mrCancel;
}

}
