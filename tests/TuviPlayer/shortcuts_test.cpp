// The player's keyboard shortcuts, through the form's own key handling (no window): each key sends
// what the same gesture or method sends, and changes the bar as the gesture does.

#include "TuviPlayer/player_texts.h"
#include "tests/TuviPlayer/player_bench.h"
#include "tests/support/temp_folder.h"

#include <filesystem>

#include <gmock/gmock.h>

using namespace tuvi;
using namespace tuvi::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// With the control 587 pixels wide the volume bar is laid out: the volume keys move its knob.
constexpr int k_width = 587;

// play() brings the control to a known state before any key is pressed: streamed lecture, laid-out
// volume bar, known duration and position, Playing.
class Shortcuts : public PlayerTest {
protected:
    // Plays a 10-minute streamed lecture, 100 s in.
    void play()
    {
        // A Kinoplay file name makes seeks, volume and the other keys go out as Kinoplay.*
        // statements.
        controller().WriteFileName(k_kinoplay.file_name);
        connect_page();
        size_control(k_width);
        // A 600000 ms (10 min) duration bounds the seeks. The position is 100000 ms.
        controller().SetDurationValue(600000);
        controller().ShowPosition(100000);
        controller().SetPlayStateValue(2);
        tick();
        // Discards what the setup sent and raised, so press() returns only a key's own statements.
        take_statements();
        take_events();
    }

    // The key as the window hands it to the control's form.
    Statements press(ui::KeyCode key, ui::ShiftState shift = 0)
    {
        // Calls the form's key handler directly, as the window would.
        form().key_down(key, shift);
        return take_statements();
    }

    // Bookmark folders for the B key are made inside this folder.
    test::TempFolder m_folder;
};

}

// The cases run in order on one player, so each depends on the one before. LEFT seeks 5 s back, to
// 95000, and the RIGHT presses then give 100000 and 105000. DOWN lowers the volume from 100 to 90
// and UP raises it back. The second UP stays at 100. ] raises the speed twice and [ lowers it
// once. X is unbound and sends nothing.
TEST_F(Shortcuts, EachKeySendsWhatItsGestureSends)
{
    play();
    const struct {
        ui::KeyCode key;
        Statements sent;
    } cases[] = {
        { ui::VK_SPACE, { "Kinoplay.PlayPause(0);" } },
        { ui::VK_LEFT, { "Kinoplay.SetPosition(95000);" } },
        { ui::VK_RIGHT, { "Kinoplay.SetPosition(100000);" } },
        { ui::VK_RIGHT, { "Kinoplay.SetPosition(105000);" } },
        { ui::VK_DOWN, { "Kinoplay.SetVolume(90);" } },
        { ui::VK_UP, { "Kinoplay.SetVolume(100);" } },
        { ui::VK_UP, { "Kinoplay.SetVolume(100);" } },
        { ui::VK_OEM_6, { "setSpeed(1);" } },
        { ui::VK_OEM_6, { "setSpeed(2);" } },
        { ui::VK_OEM_4, { "setSpeed(1);" } },
        { 'M', { "Kinoplay.ToggleMute();" } },
        { 'F', { "Kinoplay.ToggleFullScreen();" } },
        { 'C', { "ToggleCaption();" } },
        { 'X', {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(press(c.key), c.sent) << "key " << c.key;
    // After the single M, the speaker shows the mute_on picture, as clicking the speaker does.
    EXPECT_EQ(form().Speaker.picture(), form().mute_on.picture()) << "M changes the speaker as its button does";
    EXPECT_EQ(form().spimg[1]->picture(), form().otmp[1]->picture()) << "[ and ] light their speed button";
    // Down, up and up leave the volume at its 100 % ceiling.
    EXPECT_EQ(controller().VolumePercent(), 100);
}

TEST_F(Shortcuts, SpacePlaysWhenNotPlayingAndSeeksStayInTheLecture)
{
    play();
    // State 3 is a paused state, so Space plays again; the statement is the same as when pausing.
    controller().SetPlayStateValue(3);
    take_statements();
    EXPECT_THAT(press(ui::VK_SPACE), ElementsAre("Kinoplay.PlayPause(0);"));
    controller().ShowPosition(2000);
    // Seeks are clamped to the lecture: 2000 - 5000 gives 0, and 598000 + 5000 gives the 600000
    // duration.
    EXPECT_THAT(press(ui::VK_LEFT), ElementsAre("Kinoplay.SetPosition(0);"));
    controller().ShowPosition(598000);
    EXPECT_THAT(press(ui::VK_RIGHT), ElementsAre("Kinoplay.SetPosition(600000);"));
    // With Ctrl held the form handles nothing, leaving the key to the container.
    EXPECT_THAT(press(ui::VK_SPACE, ui::ssCtrl), IsEmpty()) << "keys with Ctrl are the container's";
}

TEST_F(Shortcuts, TheMediaEventsOfAGestureFollowAsForTheMouse)
{
    play();
    press(ui::VK_SPACE);
    // The page's answer to the PlayPause is delivered as it would be after a mouse click. The next
    // tick raises the MediaEvent for it.
    deliver("1243\r");
    tick();
    EXPECT_THAT(take_events(), ElementsAre(RaisedEvent { "MediaEvent", "3", k_paused }));
}

// B with a missing bookmark folder shows a message naming that folder and sends nothing. Once the
// folder and its temp subfolder exist, B sends the page's bookmark statement. F1 shows the key
// list; records()[0] is the folder message and [1] is the help.
TEST_F(Shortcuts, BTakesABookmarkOrSaysWhyNotAndF1ListsTheKeys)
{
    play();
    controller().WriteContentsKey("LECTURE");
    controller().WriteTBMDir((m_folder / "missing").string());
    EXPECT_THAT(press('B'), IsEmpty()) << "no folder for the picture";
    // The temp subfolder is where pictures are written, so it must exist as well as the folder
    // itself.
    std::filesystem::create_directories(m_folder / "bookmarks" / "temp");
    controller().WriteTBMDir((m_folder / "bookmarks").string());
    EXPECT_THAT(press('B'), ElementsAre("Kinoplay.Bookmark();NETOP.SendEvent('403', 'bookmark');"));
    EXPECT_THAT(press(ui::VK_F1), IsEmpty());
    ASSERT_EQ(m_dialogs.records().size(), 2u);
    EXPECT_EQ(m_dialogs.records()[0].caption, k_caption);
    EXPECT_NE(m_dialogs.records()[0].text.find("missing"), std::string::npos) << m_dialogs.records()[0].text;
    EXPECT_EQ(m_dialogs.records()[1].caption, k_caption);
    EXPECT_EQ(m_dialogs.records()[1].text, player::text::k_shortcut_help);
}
