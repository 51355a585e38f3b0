#include "platform/base/error.h"
#include "platform/loop/clock.h"
#include "platform/loop/loop.h"
#include "platform/ui/button.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/timer.h"

#include <gtest/gtest.h>

using namespace tuvi::ui;

namespace {

// Texts in code page 949, as the controls hold them.
const std::string k_player = "Tuvi \xC5\xEB\xC7\xD5\xC0\xE7\xBB\xFD\xB1\xE2"; // Tuvi 통합재생기
const std::string k_busy = "\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5\xC1\xDF";           // 다운로드중
const std::string k_stop = "\xC1\xDF\xC1\xF6\xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?"; // 중지하시겠습니까?

// A record dialog in small: two radio buttons and OK / Cancel buttons.
class RecordDialog : public Form {
public:
    RecordDialog()
    {
        set_caption(k_player);
        set_bounds(0, 0, 413, 359);
        for (RadioButton* radio : { &mp3, &vod })
            radio->set_parent(this);
        mp3.set_name("RadioButton1");
        mp3.set_checked(true);
        vod.set_name("RadioButton2");
        ok.set_name("BitBtn1");
        ok.set_parent(this);
        ok.set_modal_result(mrOk);
        cancel.set_name("BitBtn2");
        cancel.set_parent(this);
        cancel.set_modal_result(mrCancel);
    }

    RadioButton& mp3 = create<RadioButton>(*this);
    RadioButton& vod = create<RadioButton>(*this);
    Button& ok = create<Button>(*this);
    Button& cancel = create<Button>(*this);
};

class DialogsTest : public testing::Test {
protected:
    DialogsTest() { set_dialog_service(&dialogs); }
    ~DialogsTest() override { set_dialog_service(nullptr); }

    tuvi::loop::ManualClock clock;
    tuvi::loop::Loop loop { clock };
    ScriptedDialogs dialogs;
};

}

TEST_F(DialogsTest, MessageBoxesTakeTheNextAnswerAndAreRecorded)
{
    dialogs.add_answer(Answer::yes);
    EXPECT_EQ(message_box(k_stop, k_busy, MessageIcon::question, MessageButtons::yes_no), Answer::yes);
    // The queue is empty now: a confirmation is refused, a notice acknowledged.
    EXPECT_EQ(message_box(k_stop, k_busy, MessageIcon::question, MessageButtons::yes_no), Answer::no);
    EXPECT_EQ(message_box(k_busy, k_player, MessageIcon::information, MessageButtons::ok), Answer::ok);

    ASSERT_EQ(dialogs.records().size(), 3u);
    const auto& first = dialogs.records()[0];
    EXPECT_EQ(first.kind, ScriptedDialogs::Kind::message_box);
    EXPECT_EQ(first.caption, k_busy);
    EXPECT_EQ(first.text, k_stop);
    EXPECT_EQ(first.icon, MessageIcon::question);
    EXPECT_EQ(first.buttons, MessageButtons::yes_no);
    EXPECT_EQ(first.answer, Answer::yes);
    EXPECT_EQ(dialogs.records()[1].answer, Answer::no);
    EXPECT_EQ(dialogs.records()[2].icon, MessageIcon::information);
    EXPECT_EQ(dialogs.records()[2].answer, Answer::ok);
}

TEST_F(DialogsTest, ScriptThatDoesNotFitTheDialogIsAnError)
{
    dialogs.add_answer(Answer::yes);
    EXPECT_THROW(message_box(k_busy, k_player, MessageIcon::information, MessageButtons::ok), tuvi::base::Error);
    dialogs.add_modal_action([](Form&) {});
    EXPECT_THROW(message_box(k_stop, k_busy, MessageIcon::question, MessageButtons::yes_no), tuvi::base::Error);
    EXPECT_EQ(dialogs.records().size(), 2u);
    EXPECT_EQ(dialogs.pending_answers(), 0u);
}

TEST_F(DialogsTest, ModalActionSetsControlsAndClicksOk)
{
    RecordDialog dialog;
    dialogs.add_modal_action([](Form& form) {
        form.find<RadioButton>("RadioButton2")->click();
        form.find<Button>("BitBtn1")->click();
    });

    EXPECT_EQ(dialog.show_modal(), mrOk);
    EXPECT_TRUE(dialog.vod.checked());
    EXPECT_FALSE(dialog.mp3.checked());
    EXPECT_FALSE(dialog.visible());
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].kind, ScriptedDialogs::Kind::modal_form);
    EXPECT_EQ(dialogs.records()[0].caption, k_player);
    EXPECT_EQ(dialogs.records()[0].modal_result, mrOk);
}

TEST_F(DialogsTest, ModalFormsTakeAnswersAsModalResults)
{
    RecordDialog dialog;
    dialogs.add_answer(Answer::yes);
    dialogs.add_modal_action([](Form&) {}); // leaves the form open: closed as cancel
    EXPECT_EQ(dialog.show_modal(), mrYes);
    EXPECT_EQ(dialog.show_modal(), mrCancel);
    EXPECT_EQ(dialog.show_modal(), mrCancel); // nothing scripted
    EXPECT_EQ(dialogs.records().size(), 3u);
    EXPECT_EQ(dialogs.records()[2].modal_result, mrCancel);
}

TEST_F(DialogsTest, ButtonEndsTheNestedLoopWhileTimersGoOn)
{
    RecordDialog dialog;
    auto& timer = create<Timer>(dialog);
    timer.set_interval(500);
    bool ticked_inside = false;
    timer.on_timer = [&] {
        ticked_inside = dialog.in_modal_loop() && dialog.visible();
        dialog.ok.click();
    };
    std::vector<std::string> order;
    loop.post([&] { order.push_back("posted before"); });
    // The user waits for half a second, and the form's own timer presses OK.
    dialogs.add_modal_action([&](Form&) {
        order.push_back("action");
        clock.advance(500);
    });

    EXPECT_EQ(dialog.show_modal(), mrOk);
    EXPECT_TRUE(ticked_inside);
    EXPECT_EQ(order, (std::vector<std::string> { "posted before", "action" }));
    EXPECT_FALSE(dialog.in_modal_loop());
}

TEST_F(DialogsTest, DialogsInsideAModalFormKeepTheirOrder)
{
    RecordDialog dialog;
    dialogs.add_modal_action([](Form& form) {
        if (message_box(k_stop, k_busy, MessageIcon::question, MessageButtons::yes_no) == Answer::yes)
            form.find<Button>("BitBtn2")->click();
    });
    dialogs.add_answer(Answer::yes);

    EXPECT_EQ(dialog.show_modal(), mrCancel);
    ASSERT_EQ(dialogs.records().size(), 2u);
    EXPECT_EQ(dialogs.records()[0].kind, ScriptedDialogs::Kind::modal_form);
    EXPECT_EQ(dialogs.records()[0].modal_result, mrCancel);
    EXPECT_EQ(dialogs.records()[1].kind, ScriptedDialogs::Kind::message_box);
    EXPECT_EQ(dialogs.records()[1].answer, Answer::yes);
}

TEST_F(DialogsTest, ClosingAModalFormCountsAsCancel)
{
    RecordDialog dialog;
    dialogs.add_modal_action([](Form& form) { form.close(); });
    EXPECT_EQ(dialog.show_modal(), mrCancel);
}

TEST(Dialogs, WithoutAnInstalledServiceEveryDialogIsDismissed)
{
    ASSERT_EQ(set_dialog_service(nullptr), nullptr);
    EXPECT_EQ(message_box(k_busy, k_player, MessageIcon::information, MessageButtons::ok), Answer::ok);
    EXPECT_EQ(message_box(k_stop, k_busy, MessageIcon::question, MessageButtons::yes_no), Answer::no);
    EXPECT_EQ(message_box(k_stop, k_busy, MessageIcon::question, MessageButtons::ok_cancel), Answer::cancel);
    RecordDialog dialog;
    EXPECT_EQ(dialog.show_modal(), mrCancel);
    EXPECT_EQ(dialog.modal_result(), mrCancel);
}

TEST(Dialogs, InstallingReturnsThePreviousService)
{
    ScriptedDialogs first;
    ScriptedDialogs second;
    EXPECT_EQ(set_dialog_service(&first), nullptr);
    EXPECT_EQ(&dialog_service(), &first);
    EXPECT_EQ(set_dialog_service(&second), &first);
    EXPECT_EQ(set_dialog_service(nullptr), &second);
}
