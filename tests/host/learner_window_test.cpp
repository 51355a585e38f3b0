// The learner's window, end to end under an X display of the test's own, with xdotool as the
// learner's keyboard: the player's shortcuts, Korean typed into a control, the record dialog from
// the keyboard, full screen, and resuming a lecture on the next open.

#include "tests/TuviMediaPlayer/test_media.h"
#include "platform/ui/geometry.h"
#include "tests/host/window_fixture.h"

#include <cstdlib>

using namespace tuvi;
using namespace tuvi::test;
using namespace std::chrono_literals;

namespace {

// The player control with its events written to the console. MEDIA is its media name (a name the
// player gives to WMPPlayer), PLAYER_PAGE its player page.
const char* const k_keys_page = R"PAGE(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>keys</title></head><body>
<object id="Player" classid="clsid:{D272260F-D335-4198-B0E5-B22F61141D79}" width="640" height="520">
  <param name="FileName" value="MEDIA"><param name="InitPlayerURL" value="PLAYER_PAGE">
  <param name="TBMDir" value="bookmarks"><param name="ContentsKey" value="KEYS">
</object>
<script for="Player" event="MediaEvent(code, text)">console.log("MediaEvent " + code + " " + text);</script>
<script for="Player" event="BookmarkEvent(seconds, path)">console.log("BookmarkEvent " + seconds);</script>
<script for="Player" event="OnKeyPress(key)">console.log("OnKeyPress " + key);</script>
<script>
function record() { Player.Record("a"); console.log("RecordMode " + Player.RecordMode); }
console.log("keys page ready");
</script>
</body></html>
)PAGE";

// Where the bar's parts stand in the window (the 640 x 520 player at 8, 8; its 58-pixel bar at the
// bottom, PanelVolume the right 167 pixels of it).
constexpr int k_volume_panel_left = k_object_left + 640 - 167;
constexpr int k_bar_top = k_object_top + 520 - 58;
constexpr ui::Rect k_speaker { k_volume_panel_left + 43, k_bar_top + 40, k_volume_panel_left + 56, k_bar_top + 53 };
constexpr ui::Rect k_speed1_face { k_volume_panel_left + 80, k_bar_top + 15, k_volume_panel_left + 100, k_bar_top + 34 };
constexpr ui::Rect k_volume_knob { k_volume_knob_centre.x - 30, k_volume_knob_centre.y - 6, k_volume_knob_centre.x + 6,
    k_volume_knob_centre.y + 7 };

// The record dialog's parts (BitBtn1 at 112, 168 and BitBtn2 at 216, 168, 75 x 25).
constexpr ui::Rect k_ok_button { 112, 168, 187, 193 };
constexpr ui::Rect k_cancel_button { 216, 168, 291, 193 };

image::Bitmap part_of(const image::Bitmap& picture, ui::Rect area)
{
    return picture.copy_rect(area.left, area.top, area.width(), area.height());
}

bool holds_colour(const image::Bitmap& picture, image::Rgb colour)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == colour)
                return true;
    return false;
}

bool black(image::Rgb pixel)
{
    return pixel == image::Rgb {};
}

class LearnerWindow : public WindowTest {
protected:
    // The keys page on `media`, with the reference player page; `script` runs once it has loaded.
    void write_keys_page(const std::string& media, const std::string& script = {})
    {
        std::string page = k_keys_page;
        page.replace(page.find("MEDIA"), 5, media);
        page.replace(page.find("PLAYER_PAGE"), 11, PLAYER_PAGE);
        page.replace(page.find("console.log(\"keys page ready\");"), 0, script);
        folder.write("keys.html", page);
    }

    // tuvi open on the keys page, once the player page has connected and opened the media.
    std::unique_ptr<ChildProcess> open_keys_page(const std::map<std::string, std::string>& extra = {})
    {
        std::map<std::string, std::string> env = environment(display.name());
        env.insert(extra.begin(), extra.end());
        auto process = std::make_unique<ChildProcess>(tuvi({ "open", "keys.html", "--size", "700x560" }), env);
        EXPECT_TRUE(process->wait_for_line("keys page ready", 10s));
        EXPECT_TRUE(process->wait_for_line("InitPlayFile", 10s));
        return process;
    }

    // Once the process shows the window no more (a dialog that closed).
    bool window_gone(const ChildProcess& process, unsigned long window)
    {
        for (int tries = 0; tries < k_tries; ++tries) {
            std::string ids = xdotool(display, { "search", "--onlyvisible", "--pid", std::to_string(process.pid()) });
            if (ids.find(std::to_string(window)) == std::string::npos)
                return true;
            std::this_thread::sleep_for(k_poll_step);
        }
        return false;
    }

    void key(unsigned long window, const std::string& name)
    {
        xdotool(display, { "key", "--window", std::to_string(window), name });
    }

    // Presses the key and waits until the part of the window changes.
    bool key_changes(unsigned long window, const std::string& name, ui::Rect area)
    {
        image::Bitmap before = part_of(display.window_pixels(window), area);
        key(window, name);
        return pixels_become(window, [&](const image::Bitmap& pixels) {
            return pixels.width() >= area.right && pixels.height() >= area.bottom && part_of(pixels, area) != before;
        });
    }

    // Writes a window's picture where $TUVI_TEST_SHOTS says (to look at), else into the folder.
    void keep_shot(const image::Bitmap& picture, const std::string& name)
    {
        const char* shots = std::getenv("TUVI_TEST_SHOTS");
        ui::write_png(picture, (shots ? std::filesystem::path(shots) : folder.path()) / name);
    }
};

}

TEST_F(LearnerWindow, EachShortcutReachesThePageAndShowsOnTheBar)
{
    write_keys_page("lecture.wmv");
    std::filesystem::create_directories(folder / "bookmarks" / "temp");
    auto process = open_keys_page();
    unsigned long window = window_of(*process);
    ASSERT_NE(window, 0u);
    // Before any click the page's first control has the keys.
    key(window, "space");
    EXPECT_TRUE(process->wait_for_line("WMPPlayer.Play()", 10s));
    EXPECT_TRUE(process->wait_for_line("MediaEvent 2 재생중", 10s)) << "the page hears the play state";
    key(window, "Right");
    EXPECT_TRUE(process->wait_for_line("WMPPlayer.CurrentPosition=", 10s));
    EXPECT_TRUE(key_changes(window, "Down", k_volume_knob)) << "the volume knob moves";
    EXPECT_TRUE(process->wait_for_line("WMPPlayer.Volume=", 10s));
    EXPECT_TRUE(key_changes(window, "bracketright", k_speed1_face)) << "the next speed button lights";
    EXPECT_TRUE(process->wait_for_line("setSpeed(1)", 10s));
    EXPECT_TRUE(key_changes(window, "m", k_speaker)) << "the speaker shows mute";
    EXPECT_TRUE(process->wait_for_line("WMPPlayer.Mute=1", 10s));
    key(window, "c");
    EXPECT_TRUE(process->wait_for_line("ToggleCaption()", 10s));
    key(window, "f");
    EXPECT_TRUE(process->wait_for_line("WMPPlayer.DisplaySize=3", 10s));
    EXPECT_TRUE(process->wait_for_line("MediaEvent 10 1", 10s)) << "the page hears full screen";
    // The control raises its events through one slot: a play state the page reports in the same
    // tick takes the bookmark's place, as the control's events always have. The learner presses again.
    bool bookmarked = false;
    for (int presses = 0; presses < 3 && !bookmarked; ++presses) {
        key(window, "b");
        bookmarked = process->wait_for_line("BookmarkEvent", 5s);
    }
    EXPECT_TRUE(bookmarked);
    keep_shot(display.window_pixels(window), "shortcuts.png");

    key(window, "F1");
    unsigned long help = window_of(*process, window);
    ASSERT_NE(help, 0u) << "F1 opens the list of the keys";
    keep_shot(display.window_pixels(help), "shortcut-help.png");
    key(help, "Return");
    ASSERT_TRUE(window_gone(*process, help)) << "the help window closes with Enter";
    key(window, "Left");
    EXPECT_TRUE(process->wait_for_line("WMPPlayer.CurrentPosition=", 10s)) << "the keys reach the player again";
    display.request_close(window);
    EXPECT_EQ(process->wait_exit(10s), 0);
}

TEST_F(LearnerWindow, KoreanTypedReachesTheControlAsCodePage949Characters)
{
    write_keys_page("lecture.wmv");
    auto process = open_keys_page();
    unsigned long window = window_of(*process);
    ASSERT_NE(window, 0u);
    // 한 is C7 D1 and 글 B1 DB in code page 949: each byte is one OnKeyPress, as on the platform.
    const std::vector<std::string> expected { "OnKeyPress 199", "OnKeyPress 209", "OnKeyPress 177", "OnKeyPress 219" };
    std::vector<std::string> pressed;
    // xdotool types a character missing from the keyboard map by mapping a spare key for a moment;
    // on a busy machine it may map the key back before the window has read it, and the character
    // is lost on the way: it types again then (at most three times).
    for (int attempt = 0; attempt < 3 && pressed != expected; ++attempt) {
        pressed.clear();
        xdotool(display, { "type", "--window", std::to_string(window), "한글" });
        while (pressed != expected) {
            std::optional<std::string> line = process->read_line(3s);
            if (!line)
                break;
            if (line->starts_with("OnKeyPress "))
                pressed.push_back(*line);
        }
    }
    EXPECT_EQ(pressed, expected);
}

namespace {

struct RecordKeys {
    const char* name;
    std::vector<std::string> keys;
    const char* outcome;
};

void PrintTo(const RecordKeys& keys, std::ostream* out)
{
    *out << keys.name;
}

class RecordDialogKeys : public LearnerWindow, public testing::WithParamInterface<RecordKeys> { };

}

// Each case in a window process and an X display of its own.
TEST_P(RecordDialogKeys, AnswerTheDialog)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the sanitizers the dialog's window takes input too late for the keys; the normal build "
                    "runs this test";
#endif
    write_keys_page("lecture.wmv", "setTimeout(record, 0);");
    ChildProcess process(tuvi({ "open", "keys.html", "--size", "700x560" }), environment(display.name()));
    ASSERT_TRUE(process.wait_for_line("keys page ready", 10s));
    unsigned long dialog
        = window_of(process, [](unsigned long, const image::Bitmap& pixels) { return pixels.width() < 700; });
    ASSERT_NE(dialog, 0u);
    image::Bitmap pixels = display.window_pixels(dialog);
    keep_shot(pixels, "record-dialog.png");
    EXPECT_TRUE(holds_colour(part_of(pixels, k_ok_button), { 0, 128, 0 })) << "확인 shows its check mark";
    EXPECT_TRUE(holds_colour(part_of(pixels, k_cancel_button), { 192, 0, 0 })) << "취소 shows its cross";
    for (const std::string& name : GetParam().keys)
        key(dialog, name);
    EXPECT_TRUE(process.wait_for_line(GetParam().outcome, 10s)) << GetParam().outcome;
}

INSTANTIATE_TEST_SUITE_P(LearnerWindow, RecordDialogKeys,
    testing::Values(
        // To RadioButton2, check it, confirm.
        RecordKeys { "TabSpaceEnterRecordsVideo", { "Tab", "space", "Return" }, "RecordMode 2" },
        // The default button with the first choice.
        RecordKeys { "EnterRecordsSound", { "Return" }, "RecordMode 1" },
        // Enter on the focused 취소.
        RecordKeys { "EnterOnTheFocusedCancelCancels", { "Tab", "Tab", "Tab", "Return" }, "RecordMode 0" },
        RecordKeys { "EscapeCancels", { "Escape" }, "RecordMode 0" }),
    [](const testing::TestParamInfo<RecordKeys>& info) { return std::string(info.param.name); });

namespace {

// The native media player on a 70-second lecture of 4:3 pictures, with SDL's silent sound.
class NativeWindow : public LearnerWindow {
protected:
    void SetUp() override
    {
        LearnerWindow::SetUp();
        make_test_media(folder / "lecture.mkv", 70, 2);
        int status = -1;
        run_program({ TUVI_PROGRAM, "register", MEDIA_PLAYER_LIBRARY }, environment(), &status);
        ASSERT_EQ(status, 0);
        write_keys_page("lecture.mkv");
    }

    std::unique_ptr<ChildProcess> open_lecture() { return open_keys_page({ { "SDL_AUDIODRIVER", "dummy" } }); }
};

}

TEST_F(NativeWindow, FullScreenFillsTheScreenWithThePictureUntilEscape)
{
    auto process = open_lecture();
    ASSERT_TRUE(process->wait_for_line("status: 재생 준비 완료", 10s));
    unsigned long window = window_of(*process);
    ASSERT_NE(window, 0u);
    key(window, "f");
    EXPECT_TRUE(process->wait_for_line("MediaEvent 10 1", 10s));
    image::Bitmap screen;
    // The Xvfb screen is 1280 x 1024; a 4:3 picture fills its width, 960 high, centred.
    bool full = pixels_become(window, [&](const image::Bitmap& pixels) {
        screen = pixels;
        return pixels.width() == 1280 && pixels.height() == 1024 && !black(pixels.pixel(1275, 512));
    });
    keep_shot(screen, "full-screen.png");
    ASSERT_TRUE(full) << screen.width() << " x " << screen.height();
    EXPECT_FALSE(black(screen.pixel(4, 800))) << "the picture reaches the left edge (the test picture's band)";
    EXPECT_FALSE(black(screen.pixel(640, 40))) << "and stands 960 high";
    EXPECT_TRUE(black(screen.pixel(640, 20))) << "between black bars of 32 pixels";
    EXPECT_TRUE(black(screen.pixel(640, 1003)));

    key(window, "Escape");
    EXPECT_TRUE(process->wait_for_line("MediaEvent 10 0", 10s));
    EXPECT_TRUE(pixels_become(window, [](const image::Bitmap& pixels) { return pixels.width() == 700; }))
        << "the window has its size again";
    key(window, "f");
    EXPECT_TRUE(process->wait_for_line("MediaEvent 10 1", 10s));
    key(window, "f");
    EXPECT_TRUE(process->wait_for_line("MediaEvent 10 0", 10s)) << "F leaves as well";
    display.request_close(window);
    EXPECT_EQ(process->wait_exit(10s), 0);
}

TEST_F(NativeWindow, ASecondOpenGoesOnWhereTheLearnerLeft)
{
    {
        auto process = open_lecture();
        ASSERT_TRUE(process->wait_for_line("status: 재생 준비 완료", 10s));
        unsigned long window = window_of(*process);
        ASSERT_NE(window, 0u);
        // The keys reach the window before the close request, which xdotool's return has sent.
        for (int i = 0; i < 8; ++i)
            key(window, "Right");
        display.request_close(window);
        EXPECT_EQ(process->wait_exit(10s), 0);
    }
    auto process = open_lecture();
    EXPECT_TRUE(process->wait_for_line("status: 이어보기: 00:40부터", 10s));
}
