#include "host/host_dialogs.h"

#include "platform/base/text.h"
#include "platform/loop/loop.h"
#include "platform/ui/button.h"
#include "platform/ui/component.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/modal_result.h"
#include "platform/ui/radio_button.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace tuvi::host {

namespace {

constexpr std::array<std::pair<const char*, ui::Answer>, 4> k_words { {
    { "ok", ui::Answer::ok },
    { "cancel", ui::Answer::cancel },
    { "yes", ui::Answer::yes },
    { "no", ui::Answer::no },
} };

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::optional<ui::Answer> answer_of(const std::string& word)
{
    for (const auto& [name, answer] : k_words)
        if (lower(word) == name)
            return answer;
    return std::nullopt;
}

const char* word_of(ui::Answer answer)
{
    for (const auto& [name, value] : k_words)
        if (value == answer)
            return name;
    return "cancel";
}

bool offers(ui::MessageButtons buttons, ui::Answer answer)
{
    switch (buttons) {
    case ui::MessageButtons::ok:
        return answer == ui::Answer::ok;
    case ui::MessageButtons::ok_cancel:
        return answer == ui::Answer::ok || answer == ui::Answer::cancel;
    case ui::MessageButtons::yes_no:
        break;
    }
    return answer == ui::Answer::yes || answer == ui::Answer::no;
}

// A text as one printed line, in UTF-8.
std::string one_line(const std::string& ansi)
{
    std::string text = base::ansi_to_utf8(ansi);
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        line += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return line;
}

// The captions of the form's labels, in the order they were made (code page 949).
std::string labels_of(const ui::Form& form)
{
    std::string text;
    for (ui::Component* component : form.components()) {
        if (auto* label = dynamic_cast<ui::Label*>(component))
            text += (text.empty() ? "" : " ") + label->caption();
    }
    return text;
}

}

HostDialogs::HostDialogs(std::vector<std::string> answers, std::ostream& out, std::ostream& err)
    : m_answers(answers.begin(), answers.end())
    , m_out(out)
    , m_err(err)
{
}

ui::Answer HostDialogs::message_box(const std::string& text, const std::string& caption, ui::MessageIcon,
    ui::MessageButtons buttons)
{
    ui::Answer fallback = ui::default_answer(buttons);
    std::string word = next_word(word_of(fallback));
    std::optional<ui::Answer> answer = answer_of(word);
    if (!answer || !offers(buttons, *answer)) {
        m_err << "tuvi run: \"" << word << "\" is not a button of the message box \"" << one_line(caption)
              << "\"; it is answered " << word_of(fallback) << "." << std::endl;
        answer = fallback;
    }
    print(caption, text, word_of(*answer));
    return *answer;
}

int HostDialogs::show_modal(ui::Form& form)
{
    std::string word = next_word("cancel");
    print(form.caption(), labels_of(form), word);
    // The answer arrives inside the form's nested loop, as a user's would.
    ui::WeakRef<ui::Form> target(&form);
    loop::Loop::current().post([this, target, word] {
        if (target)
            apply(*target.get(), word);
    });
    return form.run_modal_loop();
}

std::string HostDialogs::next_word(const std::string& fallback)
{
    if (m_answers.empty())
        return fallback;
    std::string word = m_answers.front();
    m_answers.pop_front();
    return word;
}

void HostDialogs::apply(ui::Form& form, const std::string& word)
{
    if (std::optional<ui::Answer> answer = answer_of(word)) {
        form.set_modal_result(ui::modal_result_of(*answer));
        return;
    }
    ui::Component* component = form.find_component(word);
    if (auto* radio = dynamic_cast<ui::RadioButton*>(component)) {
        radio->click();
        form.set_modal_result(ui::mrOk);
    } else if (auto* button = dynamic_cast<ui::Button*>(component)) {
        button->click();
    } else {
        m_err << "tuvi run: the dialog \"" << one_line(form.caption()) << "\" has no choice \"" << word
              << "\"; it is cancelled." << std::endl;
        form.set_modal_result(ui::mrCancel);
    }
}

void HostDialogs::print(const std::string& caption, const std::string& text, const std::string& answer)
{
    m_out << "dialog: " << one_line(caption) << " | " << one_line(text) << " | " << answer << std::endl;
}

}
