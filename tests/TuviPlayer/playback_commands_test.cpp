// The commands and property writes of the player form and the statements they send.

#include "tests/TuviPlayer/player_bench.h"

#include "platform/base/error.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>

using namespace tuvi;
using namespace tuvi::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// use writes the back end's sample name first and then connects the page, so every statement after
// that is in that back end's form.
class PlaybackCommands : public PlayerTest {
protected:
    void use(const BackEndCase& back_end)
    {
        controller().WriteFileName(back_end.file_name);
        connect_page();
    }

    // The index of the speed face shown selected, or -1 for none.
    int selected_face()
    {
        // A face counts as selected when it shows its otmp picture; every other face must show its
        // ntmp picture. If several faces match, the last index wins.
        int selected = -1;
        for (int i = 0; i < 5; ++i) {
            if (form().spimg[i]->picture() == form().otmp[i]->picture())
                selected = i;
            else
                EXPECT_EQ(form().spimg[i]->picture(), form().ntmp[i]->picture()) << "face " << i;
        }
        return selected;
    }
};

// A command run on the controller, with a name used in failure messages.
struct Command {
    const char* name;
    std::function<void(player::PlayerController&)> run;
};

}

TEST_F(PlaybackCommands, PlayPauseAndStopKeepToTheirGuards)
{
    const Command commands[] = {
        { "Play", [](auto& f) { f.Play(); } },
        { "Pause", [](auto& f) { f.Pause(); } },
        { "Stop", [](auto& f) { f.Stop(); } },
    };
    // Whether each command sends in play states 0..7.
    const bool sends[3][8] = {
        { true, true, false, true, true, true, true, true },   // Play: not while playing
        { true, true, true, false, true, true, true, true },   // Pause: not while paused (3)
        { false, false, true, true, true, false, true, true }, // Stop: not before playing nor stopped
    };
    // Each command is tried in every play state from 0 to 7 on the WMP back end.
    use(k_wmp);
    for (int c = 0; c < 3; ++c) {
        for (int state = 0; state < 8; ++state) {
            controller().SetPlayStateValue(state);
            // Drops any statement the state change itself sent, so only the command's own
            // statement is counted.
            take_statements();
            commands[c].run(controller());
            EXPECT_EQ(take_statements().size(), sends[c][state] ? 1u : 0u) << commands[c].name << " in state " << state;
        }
    }
}

TEST_F(PlaybackCommands, EachBackEndHasItsOwnStatements)
{
    struct Case {
        Command command;
        const char* kinoplay;
        const char* wmp;
    };
    // WMP takes positions in whole seconds, so 61999 ms is sent as 61, while Kinoplay takes the
    // milliseconds. Stop sends setSpeed(0) on both back ends.
    const Case cases[] = {
        { { "Play", [](auto& f) { f.Play(); } }, "Kinoplay.PlayPause(0);", "WMPPlayer.Play();" },
        { { "Pause", [](auto& f) { f.Pause(); } }, "Kinoplay.PlayPause(0);", "WMPPlayer.Pause();" },
        { { "Stop", [](auto& f) { f.Stop(); } }, "Kinoplay.Stop();\r\nsetSpeed(0);", "WMPPlayer.Stop();\r\nsetSpeed(0);" },
        { { "ToggleFullScreen", [](auto& f) { f.ToggleFullScreen(); } }, "Kinoplay.ToggleFullScreen();",
            "WMPPlayer.DisplaySize = 3;" },
        { { "ToggleCaption", [](auto& f) { f.ToggleCaption(); } }, "ToggleCaption();", "ToggleCaption();" },
        { { "SetPosition", [](auto& f) { f.SetPosition(61999); } }, "Kinoplay.SetPosition(61999);",
            "WMPPlayer.CurrentPosition=61;" },
        { { "Mute", [](auto& f) { f.WriteMute(1); } }, "Kinoplay.ToggleMute();", "WMPPlayer.Mute=1;" },
        { { "SAMIFileName", [](auto& f) { f.WriteSAMIFileName("http://media.example/a01.smi"); } },
            "Kinoplay.WebScriptURL=\"http://media.example/a01.smi\";",
            "WMPPlayer.SAMIFileName=\"http://media.example/a01.smi\";" },
        { { "CurrentPosition", [](auto& f) { f.WriteCurrentPosition(61999); } },
            "Kinoplay.SetPosition(61999);\r\nsetSpeed(playSpeed);", "WMPPlayer.CurrentPosition=61;" },
    };
    for (const BackEndCase& back_end : { k_kinoplay, k_wmp }) {
        use(back_end);
        controller().SetPlayStateValue(4); // paused: every command passes its guard
        for (const Case& c : cases) {
            take_statements();
            c.command.run(controller());
            EXPECT_THAT(take_statements(), ElementsAre(back_end.kinoplay ? c.kinoplay : c.wmp))
                << c.command.name << " on " << back_end.name;
        }
    }
}

// SetPosition moves the shown position, clamped to the duration. WriteCurrentPosition stores the
// value as written. Both send the position in seconds.
TEST_F(PlaybackCommands, SetPositionMovesTheDisplayWhileThePropertyOnlyStores)
{
    use(k_wmp);
    controller().SetDurationValue(600000);
    controller().SetPosition(61999);
    EXPECT_EQ(model().current_position(), 61999);
    EXPECT_EQ(form().Position_Label.caption(), "01:01 | ");
    controller().SetPosition(700000); // the display clamps, the statement does not
    EXPECT_EQ(model().current_position(), 600000);
    controller().WriteCurrentPosition(700000);
    EXPECT_EQ(model().current_position(), 700000);
    // The label still stops at the 600000 ms duration, 10:00, although 700000 is stored.
    EXPECT_EQ(form().Position_Label.caption(), "10:00 | ");
    EXPECT_THAT(take_statements(), ElementsAre("WMPPlayer.CurrentPosition=61;", "WMPPlayer.CurrentPosition=700;",
                                       "WMPPlayer.CurrentPosition=700;"));
}

// Mode 0 sends setSpeed with the truncated speed: 3.7 gives 3, while 9 and infinity give 5 and -7
// gives -5. A value of -1.5 is sent as written but stored as -1. Speeds 0 to 4 light their face;
// other speeds light none. Mode 1 sends setScanSpeed with the float's full value and lights face
// 0. Modes 2 and -1 change nothing.
TEST_F(PlaybackCommands, ChangeSpeedSelectsAButtonOrSendsTheRate)
{
    struct Case {
        int32_t n1;
        float n2;
        const char* statement; // null: nothing sent
        int32_t play_speed;
        int selected_face;     // -1: none
    };
    // Each case starts from button 2 selected.
    const Case cases[] = {
        { 0, 3.7f, "setSpeed(3);", 3, 3 },
        { 0, 0.0f, "setSpeed(0);", 0, 0 },
        { 0, 1.2f, "setSpeed(1);", 1, 1 },
        { 0, 4.99f, "setSpeed(4);", 4, 4 },
        { 0, 9.0f, "setSpeed(5);", 5, -1 },
        { 0, 5.0f, "setSpeed(5);", 5, -1 },
        { 0, -1.5f, "setSpeed(-1.5);", -1, -1 },
        { 0, -7.0f, "setSpeed(-5);", -5, -1 },
        { 0, INFINITY, "setSpeed(5);", 5, -1 },
        { 1, 2.0f, "setScanSpeed(2);", 2, 0 },
        { 1, 1.2f, "setScanSpeed(1.20000004768372);", 1, 0 },
        { 1, -8.5f, "setScanSpeed(-8.5);", -8, 0 },
        { 2, 1.0f, nullptr, 2, 2 },
        { -1, 1.0f, nullptr, 2, 2 },
    };
    use(k_kinoplay);
    for (const Case& c : cases) {
        // Every case starts from button 2, so a case that changes nothing still shows face 2.
        controller().SelectSpeed(2);
        take_statements();
        controller().ChangeSpeed(c.n1, c.n2);
        if (c.statement)
            EXPECT_THAT(take_statements(), ElementsAre(c.statement)) << c.n1 << ", " << c.n2;
        else
            EXPECT_THAT(take_statements(), IsEmpty()) << c.n1 << ", " << c.n2;
        EXPECT_EQ(model().play_speed(), c.play_speed) << c.n1 << ", " << c.n2;
        EXPECT_EQ(selected_face(), c.selected_face) << c.n1 << ", " << c.n2;
    }
}

// Scanning is refused in record modes 1 and 2 alike. Each attempt shows an information box and
// keeps speed 3 and its face.
TEST_F(PlaybackCommands, ScanningWhileRecordingIsRefusedWithAMessage)
{
    use(k_wmp);
    controller().SelectSpeed(3);
    take_statements();
    for (int32_t mode : { 1, 2 }) {
        set_record_mode(mode);
        controller().ChangeSpeed(1, 2.0f);
    }
    EXPECT_THAT(take_statements(), IsEmpty());
    EXPECT_EQ(model().play_speed(), 3);
    EXPECT_EQ(selected_face(), 3);
    ASSERT_EQ(m_dialogs.records().size(), 2u);
    // 음성 혹은 VOD다운로드 중에는 탐색기능을 사용하실 수 없습니다.
    EXPECT_EQ(m_dialogs.records()[0].text,
        "\xC0\xBD\xBC\xBA \xC8\xA4\xC0\xBA VOD\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xC1\xDF\xBF\xA1\xB4\xC2 "
        "\xC5\xBD\xBB\xF6\xB1\xE2\xB4\xC9\xC0\xBB \xBB\xE7\xBF\xEB\xC7\xCF\xBD\xC7 \xBC\xF6 "
        "\xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.");
    EXPECT_EQ(m_dialogs.records()[0].caption, k_caption);
    EXPECT_EQ(m_dialogs.records()[0].icon, ui::MessageIcon::information);
    EXPECT_EQ(m_dialogs.records()[0].buttons, ui::MessageButtons::ok);

    // Normal speeds stay usable.
    controller().ChangeSpeed(0, 1.0f);
    EXPECT_THAT(take_statements(), ElementsAre("setSpeed(1);"));
}

// ChangeSpeed throws when the speed cannot become a 32-bit integer: NaN in either mode, or a scan
// speed out of range such as 3e9 or minus infinity. Nothing is sent or stored.
TEST_F(PlaybackCommands, ASpeedThatCannotBeTruncatedIsAnErrorAndChangesNothing)
{
    use(k_wmp);
    controller().SelectSpeed(3);
    take_statements();
    EXPECT_THROW(controller().ChangeSpeed(0, NAN), base::Error);
    EXPECT_THROW(controller().ChangeSpeed(1, NAN), base::Error);
    EXPECT_THROW(controller().ChangeSpeed(1, 3e9f), base::Error);
    EXPECT_THROW(controller().ChangeSpeed(1, -INFINITY), base::Error);
    EXPECT_THAT(take_statements(), IsEmpty());
    EXPECT_EQ(model().play_speed(), 3);
    EXPECT_EQ(selected_face(), 3);
}

// The volume is stored times a hundred within 0 to 10000, and VolumePercent reads it back divided
// by 100. Kinoplay gets the clamped percent. The WMP values for 50, 57 and -5 fit (volume - 100) ×
// 50; for example, 50 gives -2500.
TEST_F(PlaybackCommands, VolumeIsKeptTimesAHundredAndSentOnTheBackEndsScale)
{
    struct Case {
        const char* what;
        std::function<void(player::PlayerController&)> run;
        int32_t volume;
        const char* kinoplay;
        const char* wmp;
    };
    const Case cases[] = {
        { "Volume = 50", [](auto& f) { f.WriteVolume(50); }, 5000, "Kinoplay.SetVolume(50);", "WMPPlayer.Volume=-2500;" },
        { "Volume = 57", [](auto& f) { f.WriteVolume(57); }, 5700, "Kinoplay.SetVolume(57);", "WMPPlayer.Volume=-2150;" },
        { "Volume = 101", [](auto& f) { f.WriteVolume(101); }, 10000, "Kinoplay.SetVolume(100);", "WMPPlayer.Volume=0;" },
        { "Volume = -5", [](auto& f) { f.WriteVolume(-5); }, 0, "Kinoplay.SetVolume(0);", "WMPPlayer.Volume=-5250;" },
        { "a drag left of the bar", [](auto& f) { f.SetVolumeLevel(-300); }, 0, "Kinoplay.SetVolume(0);",
            "WMPPlayer.Volume=-5150;" },
        { "Volume = -2^31", [](auto& f) { f.WriteVolume(INT32_MIN); }, 0, "Kinoplay.SetVolume(0);",
            "WMPPlayer.Volume=-1073746824;" },
    };
    size_control(587); // the first relayout readies the volume bar
    for (const BackEndCase& back_end : { k_kinoplay, k_wmp }) {
        use(back_end);
        for (const Case& c : cases) {
            c.run(controller());
            EXPECT_EQ(model().volume(), c.volume) << c.what;
            // For example, 5700 stored reads back as 57.
            EXPECT_EQ(controller().VolumePercent(), c.volume / 100) << c.what;
            EXPECT_THAT(take_statements(), ElementsAre(back_end.kinoplay ? c.kinoplay : c.wmp))
                << c.what << " on " << back_end.name;
        }
    }
}

// WriteMute only sends the statement. The speaker picture changes when ApplyMute runs, and
// ApplyMute sends the statement again.
TEST_F(PlaybackCommands, MuteWriteSendsTheStatementButLeavesTheSpeakerAlone)
{
    use(k_wmp);
    controller().WriteMute(1);
    EXPECT_EQ(model().mute(), 1);
    EXPECT_EQ(form().Speaker.picture(), form().mute_off.picture());
    controller().ApplyMute();
    EXPECT_EQ(form().Speaker.picture(), form().mute_on.picture());
    EXPECT_THAT(take_statements(), ElementsAre("WMPPlayer.Mute=1;", "WMPPlayer.Mute=1;"));
}

// Setting a play state stores it at once but raises its MediaEvent on the next tick. States 2 to 7
// have a text, with a suffix for the current record mode; state 5 clears that mode first. States 3
// to 7 also stop the usage timer.
TEST_F(PlaybackCommands, PlayStatesShowTheirTextsRaiseMediaEventAndRunTheUsageTimer)
{
    struct Case {
        int32_t state;
        int32_t record_mode;
        const char* text; // null: no event
        bool usage_timer; // running afterwards (it runs before each case)
    };
    const std::string mp3 = " | MP3\xC6\xC4\xC0\xCF\xB7\xCE \xC0\xBD\xBC\xBA \xB3\xEC\xC0\xBD\xC1\xDF"; // MP3파일로 음성 녹음중
    const std::string vod = " | VOD \xB3\xEC\xC8\xAD\xC1\xDF"; // VOD 녹화중
    const std::string playing_mp3 = k_playing + mp3, paused_vod = k_paused + vod, seeking_mp3 = k_seeking + mp3;
    const Case cases[] = {
        { 0, 0, nullptr, true },
        { 1, 1, nullptr, true },
        { 2, 0, k_playing.c_str(), true },
        { 2, 1, playing_mp3.c_str(), true },
        { 3, 0, k_paused.c_str(), false },
        { 4, 2, paused_vod.c_str(), false },
        { 5, 2, k_stopped.c_str(), false },
        { 6, 0, k_seeking.c_str(), false },
        { 7, 1, seeking_mp3.c_str(), false },
        { 8, 0, nullptr, true },
        { -1, 0, nullptr, true },
    };
    use(k_wmp);
    for (const Case& c : cases) {
        // Re-enabled before each case, so each case shows whether its own state stopped the timer.
        form().UsageTimer.set_enabled(true);
        set_record_mode(c.record_mode);
        controller().SetPlayStateValue(c.state);
        EXPECT_EQ(int32_t(model().play_state()), c.state);
        EXPECT_THAT(take_events(), IsEmpty()) << "raised before the tick, state " << c.state;
        tick();
        if (c.text) {
            EXPECT_THAT(take_events(), ElementsAre(RaisedEvent { "MediaEvent", std::to_string(c.state), c.text }))
                << "state " << c.state;
            EXPECT_EQ(form().StatusCaption.caption(), c.text) << "state " << c.state;
        } else {
            EXPECT_THAT(take_events(), IsEmpty()) << "state " << c.state;
        }
        EXPECT_EQ(form().UsageTimer.enabled(), c.usage_timer) << "state " << c.state;
        // Drops the statements sent by the state change, such as those for a stop.
        take_statements();
    }
}

// Play state 5 ends the recording, sets speed 0 with face 0 and rewinds to 0. It sends setSpeed(0)
// and a seek to 0.
TEST_F(PlaybackCommands, AStopEndsTheRecordingResetsTheSpeedAndRewinds)
{
    use(k_wmp);
    controller().SetDurationValue(600000);
    controller().SetPosition(300000);
    controller().SelectSpeed(4);
    set_record_mode(2);
    take_statements();
    controller().SetPlayStateValue(5);
    EXPECT_EQ(int32_t(model().record_mode()), 0);
    EXPECT_EQ(model().play_speed(), 0);
    EXPECT_EQ(selected_face(), 0);
    EXPECT_EQ(model().current_position(), 0);
    EXPECT_THAT(take_statements(), ElementsAre("setSpeed(0);", "WMPPlayer.CurrentPosition=0;"));
}

// Playing time counts whole two-second steps, so 5000 ms of playing gives 4. A written value reads
// back until the next step, which counts on from 4 to 6, not from 100.
TEST_F(PlaybackCommands, PlayingTimeCountsInStepsOfTwoSeconds)
{
    use(k_wmp);
    controller().SetPlayStateValue(2);
    m_clock.advance(5000);
    controller().SetPlayStateValue(3);
    EXPECT_EQ(model().use_time(), 4);
    controller().WriteUseTime(100);
    EXPECT_EQ(model().use_time(), 100);
    controller().SetPlayStateValue(2);
    m_clock.advance(2000);
    EXPECT_EQ(model().use_time(), 6);
    connect_page(); // a new connection starts the count again
    m_clock.advance(2000);
    // One step after the new connection, the count reads 2.
    EXPECT_EQ(model().use_time(), 2);
}

// Before the page connects, writes and commands update the model but send no statement.
TEST_F(PlaybackCommands, BeforeThePageConnectsStateChangesButNothingIsSent)
{
    controller().WriteFileName("lecture.wmv");
    controller().WriteSAMIFileName("lecture.smi");
    controller().WriteMute(1);
    controller().WriteCurrentPosition(5000);
    controller().ChangeSpeed(0, 2.0f);
    controller().Stop();
    EXPECT_THAT(m_statements, IsEmpty());
    EXPECT_FALSE(model().page_connected());
    EXPECT_EQ(model().mute(), 1);
    EXPECT_EQ(model().current_position(), 5000);
    EXPECT_EQ(model().play_speed(), 2);
    EXPECT_EQ(model().sami_file_name(), "lecture.smi");
}

// Texts are escaped for the literal they go into. Backslashes are doubled, a single quote is
// escaped inside the single-quoted InitPlayFile arguments, CR and LF become \r and \n, and a
// double quote is escaped in the double-quoted FileName.
TEST_F(PlaybackCommands, TextsInStatementsAreStringLiterals)
{
    controller().WriteFileName("C:\\lec\\it's \"a\".wmv");
    controller().WriteSAMIFileName("cap\r\n.smi");
    controller().ServerSocketClientConnect(1);
    controller().WriteFileName("a\"b");
    EXPECT_THAT(take_statements(), ElementsAre("InitPlayFile('C:\\\\lec\\\\it\\'s \"a\".wmv','cap\\r\\n.smi');",
                                       "WMPPlayer.FileName=\"a\\\"b\";"));
}
