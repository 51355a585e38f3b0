/*
 * Checks HostDialogs, which answers message boxes and modal forms from a list of words given in
 * advance, taking one word per dialog in order and logging each dialog on out as "dialog: caption
 * | text | answer". A word that does not fit the dialog is reported on err and answered no or
 * cancel. Once the words run out, each dialog is dismissed: an OK-only box gets ok, yes/no gets
 * no, OK/cancel gets cancel, and a form gets mrCancel. Captions and texts go in as ANSI and are
 * logged as UTF-8.
 */
#include "host/host_dialogs.h"
#include "platform/base/text.h"
#include "platform/loop/loop.h"
#include "platform/ui/button.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/radio_button.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace tuvi;
using testing::HasSubstr;

namespace {

// The dialogs take text in the ANSI code page, so each UTF-8 literal is converted before it goes
// in, and the log shows it back as UTF-8.
std::string ansi(const char* utf8)
{
    return base::utf8_to_ansi(utf8);
}

// A record dialog in miniature: a label, two radio buttons and an OK and a Cancel button.
struct ChoiceForm {
    // The form is declared before the buttons, so it is already constructed when create<> places
    // them on it.
    ui::Form form;
    ui::RadioButton& mp3 = ui::create<ui::RadioButton>(form);
    ui::RadioButton& vod = ui::create<ui::RadioButton>(form);
    ChoiceForm()
    {
        form.set_caption(ansi("녹음"));
        ui::create<ui::Label>(form).set_caption(ansi("작업을 고르세요"));
        ui::create<ui::Label>(form).set_caption(ansi("확인을 누르세요"));
        mp3.set_name("RadioButton1");
        mp3.set_parent(&form);
        mp3.set_checked(true);
        vod.set_name("RadioButton2");
        vod.set_parent(&form);
        auto& cancel = ui::create<ui::Button>(form);
        cancel.set_name("BitBtn2");
        cancel.set_parent(&form);
        // BitBtn2 carries mrCancel, so naming it as the answer closes the form with that result.
        cancel.set_modal_result(ui::mrCancel);
    }
};

}

TEST(HostDialogs, AnswersMessageBoxesFromTheWordsThenAsAUserWhoDismissesThem)
{
    std::ostringstream out;
    std::ostringstream err;
    // The words are matched without regard to case: "YES" answers the first yes/no box with yes.
    host::HostDialogs dialogs({ "YES", "ok", "maybe" }, out, err);
    using ui::MessageButtons;
    using ui::MessageIcon;

    EXPECT_EQ(dialogs.message_box(ansi("중지할까요?"), ansi("MP3 다운로드"), MessageIcon::question, MessageButtons::yes_no),
        ui::Answer::yes);
    // The text's carriage return and line feed are logged as one space.
    EXPECT_EQ(dialogs.message_box("a\r\nb", "c", MessageIcon::question, MessageButtons::ok_cancel), ui::Answer::ok);
    // "maybe" is no button of this box, so the box is answered no and the mismatch is noted on
    // err.
    EXPECT_EQ(dialogs.message_box("t", "c", MessageIcon::question, MessageButtons::yes_no), ui::Answer::no);
    // The words are used up from here on, so each box below is dismissed: ok for OK only, no for
    // yes/no, cancel for OK/cancel.
    EXPECT_EQ(dialogs.message_box("t", "c", MessageIcon::information, MessageButtons::ok), ui::Answer::ok);
    EXPECT_EQ(dialogs.message_box("t", "c", MessageIcon::question, MessageButtons::yes_no), ui::Answer::no);
    EXPECT_EQ(dialogs.message_box("t", "c", MessageIcon::question, MessageButtons::ok_cancel), ui::Answer::cancel);

    EXPECT_EQ(out.str(),
        "dialog: MP3 다운로드 | 중지할까요? | yes\n"
        "dialog: c | a b | ok\n"
        "dialog: c | t | no\n"
        "dialog: c | t | ok\n"
        "dialog: c | t | no\n"
        "dialog: c | t | cancel\n");
    EXPECT_THAT(err.str(), HasSubstr("\"maybe\" is not a button of the message box \"c\"; it is answered no."));
}

TEST(HostDialogs, AModalFormTakesAResultAChoiceOrAButton)
{
    loop::ManualClock clock;
    loop::Loop loop(clock);
    std::ostringstream out;
    std::ostringstream err;
    host::HostDialogs dialogs({ "radiobutton2", "ok", "BitBtn2", "nothing" }, out, err);

    ChoiceForm chosen;
    // Naming a radio button checks it, unchecks the other one and closes the form with mrOk.
    EXPECT_EQ(dialogs.show_modal(chosen.form), ui::mrOk);
    EXPECT_TRUE(chosen.vod.checked());
    EXPECT_FALSE(chosen.mp3.checked());

    ChoiceForm confirmed;
    // "ok" closes the form with mrOk and leaves the default choice checked.
    EXPECT_EQ(dialogs.show_modal(confirmed.form), ui::mrOk);
    EXPECT_TRUE(confirmed.mp3.checked());

    ChoiceForm clicked;
    EXPECT_EQ(dialogs.show_modal(clicked.form), ui::mrCancel);

    ChoiceForm unknown;
    // A name the form does not have cancels the form and is reported on err.
    EXPECT_EQ(dialogs.show_modal(unknown.form), ui::mrCancel);
    EXPECT_THAT(err.str(), HasSubstr("has no choice \"nothing\""));

    ChoiceForm unanswered;
    // No words are left for this form, so it is cancelled.
    EXPECT_EQ(dialogs.show_modal(unanswered.form), ui::mrCancel);

    // A form is logged with its caption, then its labels' captions joined by a space, then the
    // word that answered it.
    EXPECT_THAT(out.str(), HasSubstr("dialog: 녹음 | 작업을 고르세요 확인을 누르세요 | radiobutton2\n"));
    EXPECT_THAT(out.str(), HasSubstr("| cancel\n"));
}
