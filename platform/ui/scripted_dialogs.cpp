#include "platform/ui/scripted_dialogs.h"

#include "platform/base/error.h"
#include "platform/loop/loop.h"
#include "platform/ui/component.h"
#include "platform/ui/form.h"

namespace tuvi::ui {

namespace {

const char* word_of(Answer answer)
{
    switch (answer) {
    case Answer::ok:
        return "ok";
    case Answer::yes:
        return "yes";
    case Answer::no:
        return "no";
    case Answer::cancel:
        break;
    }
    return "cancel";
}

bool offers(MessageButtons buttons, Answer answer)
{
    switch (buttons) {
    case MessageButtons::ok:
        return answer == Answer::ok;
    case MessageButtons::ok_cancel:
        return answer == Answer::ok || answer == Answer::cancel;
    case MessageButtons::yes_no:
        break;
    }
    return answer == Answer::yes || answer == Answer::no;
}

}

void ScriptedDialogs::add_answer(Answer answer)
{
    m_script.push_back({ answer, {} });
}

void ScriptedDialogs::add_modal_action(ModalAction action)
{
    m_script.push_back({ std::nullopt, std::move(action) });
}

Answer ScriptedDialogs::message_box(const std::string& text, const std::string& caption, MessageIcon icon,
    MessageButtons buttons)
{
    m_records.push_back({ Kind::message_box, caption, text, icon, buttons, default_answer(buttons), mrNone });
    if (m_script.empty())
        return default_answer(buttons);
    Step step = std::move(m_script.front());
    m_script.pop_front();
    if (!step.answer)
        throw base::Error("The next scripted step is an action for a modal form, but the message box \""
            + caption + "\" came first.");
    if (!offers(buttons, *step.answer))
        throw base::Error(std::string("The scripted answer ") + word_of(*step.answer)
            + " is not a button of the message box \"" + caption + "\".");
    m_records.back().answer = *step.answer;
    return *step.answer;
}

int ScriptedDialogs::show_modal(Form& form)
{
    std::size_t index = m_records.size();
    m_records.push_back({ Kind::modal_form, form.caption(), {}, MessageIcon::information, MessageButtons::ok,
        Answer::cancel, mrNone });
    Step step { Answer::cancel, {} };
    if (!m_script.empty()) {
        step = std::move(m_script.front());
        m_script.pop_front();
    }
    // The answer arrives inside the nested loop, as a user's would.
    WeakRef<Form> target(&form);
    loop::Loop::current().post([target, step = std::move(step)] {
        if (step.action && target)
            step.action(*target.get());
        else if (target)
            target->set_modal_result(modal_result_of(*step.answer));
        if (target && target->modal_result() == mrNone)
            target->set_modal_result(mrCancel);
    });
    int result = form.run_modal_loop();
    m_records[index].modal_result = result;
    return result;
}

}
