#include "host/message_box_form.h"

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"

#include <algorithm>
#include <vector>

namespace tuvi::host {

namespace {

constexpr int k_margin = 16;
constexpr int k_sign_side = 32;
constexpr int k_button_width = 75;
constexpr int k_button_height = 25;
constexpr int k_button_gap = 8;
constexpr int32_t k_sign_color = 0xC06020; // blue, 0x00BBGGRR

struct Choice {
    const char* caption;
    int modal_result;
};

std::vector<Choice> choices_of(ui::MessageButtons buttons)
{
    switch (buttons) {
    case ui::MessageButtons::yes_no:
        return { { "\xBF\xB9(&Y)", ui::mrYes }, { "\xBE\xC6\xB4\xCF\xBF\xC0(&N)", ui::mrNo } }; // 예, 아니오
    case ui::MessageButtons::ok_cancel:
        return { { "\xC8\xAE\xC0\xCE", ui::mrOk }, { "\xC3\xEB\xBC\xD2", ui::mrCancel } }; // 확인, 취소
    case ui::MessageButtons::ok:
        break;
    }
    return { { "\xC8\xAE\xC0\xCE", ui::mrOk } };
}

void add_sign(ui::Form& form, ui::MessageIcon icon)
{
    auto& sign = ui::create<ui::Panel>(form);
    sign.set_parent(&form);
    sign.set_bevel_outer(ui::bvNone);
    sign.set_color(k_sign_color);
    sign.set_bounds(k_margin, k_margin, k_sign_side, k_sign_side);
    auto& mark = ui::create<ui::Label>(form);
    mark.set_parent(&sign);
    ui::Font font = mark.font();
    font.set_height(-24);
    font.set_style(ui::fsBold);
    font.set_color(ui::clWhite);
    mark.set_font(font);
    mark.set_transparent(true);
    mark.set_caption(icon == ui::MessageIcon::question ? "?" : "i");
    mark.set_bounds((k_sign_side - mark.width()) / 2, (k_sign_side - mark.height()) / 2, mark.width(), mark.height());
}

}

std::unique_ptr<ui::Form> make_message_box_form(const std::string& text, const std::string& caption,
    ui::MessageIcon icon, ui::MessageButtons buttons)
{
    auto form = std::make_unique<ui::Form>();
    form->set_caption(caption);
    form->set_color(ui::clBtnFace);
    add_sign(*form, icon);
    auto& message = ui::create<ui::Label>(*form);
    message.set_parent(form.get());
    message.set_caption(text);
    int text_left = k_margin * 2 + k_sign_side;
    message.set_left(text_left);
    int body_height = std::max(message.height(), k_sign_side);
    message.set_top(k_margin + (body_height - message.height()) / 2);

    std::vector<Choice> choices = choices_of(buttons);
    int row_width = static_cast<int>(choices.size()) * (k_button_width + k_button_gap) - k_button_gap;
    int width = std::max(text_left + message.width() + k_margin, row_width + 2 * k_margin);
    int button_top = k_margin + body_height + k_margin;
    form->set_bounds(0, 0, width, button_top + k_button_height + k_margin);
    int left = (width - row_width) / 2;
    for (size_t i = 0; i < choices.size(); ++i) {
        auto& button = ui::create<ui::Button>(*form);
        button.set_parent(form.get());
        button.set_caption(choices[i].caption);
        button.set_modal_result(choices[i].modal_result);
        button.set_default(i == 0);
        button.set_cancel(i + 1 == choices.size());
        button.set_bounds(left, button_top, k_button_width, k_button_height);
        left += k_button_width + k_button_gap;
    }
    return form;
}

ui::Answer answer_of(int modal_result, ui::MessageButtons buttons)
{
    switch (modal_result) {
    case ui::mrOk:
        return ui::Answer::ok;
    case ui::mrYes:
        return ui::Answer::yes;
    case ui::mrNo:
        return ui::Answer::no;
    case ui::mrCancel:
        if (buttons == ui::MessageButtons::ok_cancel)
            return ui::Answer::cancel;
        break;
    }
    return ui::default_answer(buttons);
}

}
