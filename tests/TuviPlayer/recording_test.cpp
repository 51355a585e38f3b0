// Segment recording: the record dialog, the statements that start and stop the page's recording,
// the questions and refusals, and the recording in the status texts.

#include "tests/TuviPlayer/player_bench.h"

#include "TuviPlayer/record_dialog.h"

#include "platform/ui/radio_button.h"

#include <gmock/gmock.h>

using namespace tuvi;
using namespace tuvi::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

const std::string k_mp3_caption = "MP3 \xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5";                  // MP3 다운로드
const std::string k_vod_caption = "\xB5\xBF\xBF\xB5\xBB\xF3 \xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5"; // 동영상 다운로드
// 현재 음성을 MP3로 다운로드중입니다.
const std::string k_mp3_running = "\xC7\xF6\xC0\xE7 \xC0\xBD\xBC\xBA\xC0\xBB MP3\xB7\xCE "
                                  "\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5\xC1\xDF\xC0\xD4\xB4\xCF\xB4\xD9.";

// Each test starts with a WMP file name and a connected page, so Record and RecordStop reach a
// live page.
class Recording : public PlayerTest {
protected:
    Recording()
    {
        // The file name must be written before connect_page, which starts the page with it.
        controller().WriteFileName("lecture.wmv");
        connect_page();
    }

    // The dialog is answered by choosing `radio` and confirming.
    void choose(const char* radio)
    {
        // Runs when the next dialog is shown modally. It picks the kind and presses BitBtn1, whose
        // modal result is mrOk.
        m_dialogs.add_modal_action([radio](ui::Form& dialog) {
            dialog.find<ui::RadioButton>(radio)->click();
            dialog.find<ui::Control>("BitBtn1")->click();
        });
    }

    // Starts a recording of `radio`'s kind.
    void record(const char* radio)
    {
        choose(radio);
        controller().Record("a");
        // Drops the start statement so a test sees only what follows it.
        take_statements();
    }
};

}

TEST_F(Recording, TheDialogHasTheDesignsPartsAndTexts)
{
    player::TfrmRecord dialog(nullptr);
    EXPECT_EQ(dialog.caption(), k_caption);
    // Rects are left, top, right and bottom: a 413 by 359 form at (320, 138).
    EXPECT_EQ(dialog.bounds(), (ui::Rect { 320, 138, 320 + 413, 138 + 359 }));
    EXPECT_EQ(dialog.font().name(), "\xB1\xBC\xB8\xB2"); // 굴림
    EXPECT_EQ(dialog.font().height(), -12);
    EXPECT_TRUE(dialog.RadioButton1.checked());
    EXPECT_FALSE(dialog.RadioButton2.checked());
    EXPECT_EQ(dialog.RadioButton2.caption(), "VOD\xBF\xB5\xBB\xF3\xC0\xBB \xB3\xEC\xC8\xAD"); // VOD영상을 녹화
    EXPECT_EQ(dialog.BitBtn1.modal_result(), ui::mrOk);
    EXPECT_EQ(dialog.BitBtn2.modal_result(), ui::mrCancel);
    // The trailing blank of the caption is kept as designed and not trimmed.
    EXPECT_EQ(dialog.Label7.caption().back(), ' ') << "the trailing blank of the design";
    EXPECT_EQ(dialog.Label5.parent(), &dialog.GroupBox1);
    EXPECT_EQ(dialog.Label8.bounds(), (ui::Rect { 24, 80, 24 + 292, 80 + 12 }));
    EXPECT_EQ(dialog.GroupBox1.caption(), "\xC1\xD6\xC0\xC7"); // 주의
}

// RadioButton1 starts an MP3 recording (mode 1) and RadioButton2 a VOD recording (mode 2), each
// with its own page statement.
TEST_F(Recording, TheChoiceStartsThePagesRecording)
{
    struct Case {
        const char* radio;
        const char* statement;
        int32_t mode;
    };
    for (const Case& c : { Case { "RadioButton1", "MP3Record('a');", 1 }, Case { "RadioButton2", "VODRecord('a');", 2 } }) {
        choose(c.radio);
        controller().Record("a");
        EXPECT_THAT(take_statements(), ElementsAre(c.statement)) << c.radio;
        EXPECT_EQ(int32_t(model().record_mode()), c.mode) << c.radio;
        // Clears the mode so the second case is not answered with the message that a recording
        // already runs.
        set_record_mode(0);
    }
}

TEST_F(Recording, ACancelledDialogStartsNothing)
{
    // The queued answer cancels the record dialog, so no kind is applied.
    m_dialogs.add_answer(ui::Answer::cancel);
    controller().Record("a");
    EXPECT_THAT(take_statements(), IsEmpty());
    EXPECT_EQ(int32_t(model().record_mode()), 0);
}

// A recording is started and a second Record is made while it runs. records()[0] is the dialog of
// the first Record, and [1] is the only reaction to the second: no dialog, no statement, and the
// mode is kept.
TEST_F(Recording, ASecondRecordOnlySaysOneIsRunning)
{
    record("RadioButton2");
    controller().Record("b");
    ASSERT_EQ(m_dialogs.records().size(), 2u);
    EXPECT_EQ(m_dialogs.records()[1].text, k_mp3_running);
    EXPECT_EQ(m_dialogs.records()[1].caption, k_mp3_caption);
    EXPECT_THAT(take_statements(), IsEmpty());
    EXPECT_EQ(int32_t(model().record_mode()), 2);
}

TEST_F(Recording, RecordStopAsksAndStopsOnlyOnYes)
{
    // With no recording running, RecordStop returns without asking.
    controller().RecordStop();
    EXPECT_THAT(m_dialogs.records(), IsEmpty()) << "nothing to stop, nothing asked";

    record("RadioButton2");
    // State 2 is Playing. The tick raises its events, and take_events discards them so only the
    // event after the stop is checked.
    controller().SetPlayStateValue(2);
    tick();
    take_events();
    // "No" keeps the recording: nothing is sent and the mode stays 2.
    m_dialogs.add_answer(ui::Answer::no);
    controller().RecordStop();
    EXPECT_EQ(m_dialogs.records().back().caption, k_vod_caption);
    EXPECT_EQ(m_dialogs.records().back().buttons, ui::MessageButtons::yes_no);
    EXPECT_THAT(take_statements(), IsEmpty());
    EXPECT_EQ(int32_t(model().record_mode()), 2);

    m_dialogs.add_answer(ui::Answer::yes);
    controller().RecordStop();
    EXPECT_THAT(take_statements(), ElementsAre("StopRecord();"));
    EXPECT_EQ(int32_t(model().record_mode()), 0);
    tick();
    // Ending the recording changes the status text, so the next tick raises MediaEvent again for
    // the unchanged state 2 with the plain playing text.
    EXPECT_THAT(take_events(), ElementsAre(RaisedEvent { "MediaEvent", "2", k_playing })) << "the state again, plain";
}

// Playback state 5 (Stopped) ends the recording by itself: the status loses the suffix and the
// mode returns to 0.
TEST_F(Recording, WhileRecordingTheStatusTellsOfItAndAStopEndsIt)
{
    record("RadioButton1");
    controller().SetPlayStateValue(2);
    tick();
    EXPECT_EQ(form().StatusCaption.caption(),
        k_playing + " | MP3\xC6\xC4\xC0\xCF\xB7\xCE \xC0\xBD\xBC\xBA \xB3\xEC\xC0\xBD\xC1\xDF");
    controller().SetPlayStateValue(5);
    tick();
    EXPECT_EQ(form().StatusCaption.caption(), k_stopped);
    EXPECT_EQ(int32_t(model().record_mode()), 0);
}

TEST_F(Recording, ScanningAndThePositionBarAreRefusedWhileSetPositionIsNot)
{
    record("RadioButton1");
    controller().SetPlayStateValue(2);
    take_statements();
    // While recording, a speed change with first argument 1 and a press on the position bar are
    // each refused with an information message. records()[0] is the record dialog, and [1] and [2]
    // are the two refusals, with different texts.
    controller().ChangeSpeed(1, 2.0f);
    form().Position_Area.on_mouse_down(ui::mbLeft, 0, 100, 5);
    ASSERT_EQ(m_dialogs.records().size(), 3u);
    EXPECT_EQ(m_dialogs.records()[1].caption, k_caption);
    EXPECT_EQ(m_dialogs.records()[1].icon, ui::MessageIcon::information);
    EXPECT_NE(m_dialogs.records()[1].text, m_dialogs.records()[2].text);
    // Positions come in milliseconds and go to WMPPlayer in seconds: 5000 becomes 5. ChangeSpeed
    // with first argument 0 passes while recording.
    controller().SetPosition(5000);
    controller().ChangeSpeed(0, 2.0f);
    EXPECT_THAT(take_statements(), ElementsAre("WMPPlayer.CurrentPosition=5;", "setSpeed(2);"));
}

TEST_F(Recording, TheParameterGoesInAsALiteral)
{
    choose("RadioButton1");
    controller().Record("it's");
    // The Record parameter is escaped like any literal text.
    EXPECT_THAT(take_statements(), ElementsAre("MP3Record('it\\'s');"));
}
