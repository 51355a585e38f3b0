// The host's window and screenshots, end to end: tuvi open on an X display of the test's own,
// driven with xdotool as a user would, and tuvi run --screenshot.

#include "platform/image/bmp.h"
#include "platform/ui/png_file.h"
#include "tests/host/child_process.h"
#include "tests/host/x_display.h"
#include "tests/support/bitmaps.h"
#include "tests/support/temp_folder.h"

#include <array>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

using namespace tuvi;
using namespace tuvi::test;
using namespace std::chrono_literals;

namespace {

// The bookmark tile's delete glyph, row by row: # black, . white.
constexpr std::array<const char*, 9> k_delete_glyph { ".........", ".##...##.", ".###.###.", "..#####..", "...###...",
    "..#####..", ".###.###.", ".##...##.", "........." };

// How the tests wait for the window process, which draws in its own time: look again every step,
// give up after the tries (10 s).
constexpr std::chrono::milliseconds k_poll_step { 20 };
constexpr int k_tries = 500;

constexpr image::Rgb k_red { 200, 60, 60 };
constexpr image::Rgb k_green { 60, 160, 60 };
constexpr image::Rgb k_blue { 60, 60, 200 };

struct Spot {
    int x { 0 };
    int y { 0 };
};

// The top-left corners of every delete glyph in the picture, left to right.
std::vector<Spot> delete_glyphs(const image::Bitmap& picture)
{
    std::vector<Spot> found;
    for (int x = 0; x + 9 <= picture.width(); ++x) {
        for (int y = 0; y + 9 <= picture.height(); ++y) {
            bool same = true;
            for (int row = 0; row < 9 && same; ++row)
                for (int column = 0; column < 9 && same; ++column)
                    same = picture.pixel(x + column, y + row)
                        == (k_delete_glyph[row][column] == '#' ? image::Rgb { 0, 0, 0 } : image::Rgb { 255, 255, 255 });
            if (same)
                found.push_back({ x, y });
        }
    }
    return found;
}

image::Bitmap read_png(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return ui::decode_png(bytes);
}

// The record count in a TBM file's header.
std::string tbm_count(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string header(35, '\0');
    in.read(header.data(), 35);
    return in ? header.substr(32, 3) : "";
}

const char* const k_strip_page = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>strip</title></head><body>
<object id="Strip" classid="clsid:4F88CAC1-30A3-48DD-9606-2172BF23A940" width="661" height="119">
  <param name="TBMDir" value="bookmarks"><param name="MediaID" value="lecture">
</object>
<script>
Strip.BookMark("red.bmp", 61000);
Strip.BookMark("green.bmp", 3723999);
Strip.BookMark("blue.bmp", 125000);
Strip.SaveBookMark();
console.log("ready " + Strip.BookmarkCount);
</script>
</body></html>
)";

// The player control on the reference player page. The page records the recording mode a
// moment after it has loaded, once the record dialog has been answered.
const char* const k_player_page = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>player</title></head><body>
<object id="Player" classid="clsid:{D272260F-D335-4198-B0E5-B22F61141D79}" width="640" height="520">
  <param name="FileName" value="lecture.wmv"><param name="InitPlayerURL" value="PLAYER_PAGE">
</object>
<script>
console.log("player page ready");
function record() { Player.Record("a"); console.log("RecordMode " + Player.RecordMode); }
</script>
</body></html>
)";

// Where the player's parts stand in the window: the object's box starts at the body's 8-pixel
// margin; the volume bar holder VolumeP lies at 64, 39 in PanelVolume, which is 167 wide at the
// right of the 58 pixels high bar at the bottom of the 640 x 520 form. With the volume at 100
// the 10 x 13 knob stands at the right end of the track (8 + 78 - 5 in VolumeP, one pixel down).
constexpr int k_object_left = 8;
constexpr int k_object_top = 8;
constexpr int k_volume_holder_left = k_object_left + 640 - 167 + 64;
constexpr int k_volume_holder_top = k_object_top + 520 - 58 + 39;
constexpr Spot k_volume_knob_centre { k_volume_holder_left + 81 + 5, k_volume_holder_top + 1 + 6 };

// A folder with the strip page, its pictures, and a registry of its own where the bookmark
// control is registered.
class HostPages : public testing::Test {
protected:
    void SetUp() override
    {
        folder.write("strip.html", k_strip_page);
        std::string player_page = k_player_page;
        player_page.replace(player_page.find("PLAYER_PAGE"), 11, PLAYER_PAGE);
        folder.write("player.html", player_page);
        write_picture("red.bmp", k_red);
        write_picture("green.bmp", k_green);
        write_picture("blue.bmp", k_blue);
        int status = -1;
        run_program({ TUVI_PROGRAM, "register", BOOKMARK_LIBRARY, PLAYER_LIBRARY, EVENT_SENDER_LIBRARY }, environment(),
            &status);
        ASSERT_EQ(status, 0);
    }

    std::map<std::string, std::string> environment(const std::string& display = {}) const
    {
        std::map<std::string, std::string> env { { "TUVI_REGISTRY", (folder / "registry.db").string() } };
        if (!display.empty()) {
            env["DISPLAY"] = display;
            // Under the sanitizers: SDL's X11 video keeps libdbus connection buffers, and blocks
            // they point at, to the end of the process; LeakSanitizer cannot tell those chains from
            // ours. The same pages run without a window (tuvi run) with leak checks on.
            env["LSAN_OPTIONS"] = "detect_leaks=0";
        }
        return env;
    }

    void write_picture(const std::string& name, image::Rgb colour)
    {
        std::vector<uint8_t> bytes = image::encode_bmp(filled(64, 48, colour));
        folder.write(name, std::string(bytes.begin(), bytes.end()));
    }

    // tuvi with these arguments, run in the folder.
    std::vector<std::string> tuvi(std::vector<std::string> arguments) const
    {
        std::vector<std::string> argv { "/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder.path().string(), TUVI_PROGRAM };
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return argv;
    }

    TempFolder folder;
};

class WindowTest : public HostPages {
protected:
    // The id of a visible window of the process that is not `other`, once there is one and it
    // shows something.
    unsigned long window_of(const ChildProcess& process, unsigned long other = 0)
    {
        return window_of(process, [other](unsigned long id, const image::Bitmap&) { return id != other; });
    }

    // The process's first visible, drawn window that `wanted` takes (by its id and pixels).
    unsigned long window_of(const ChildProcess& process,
                            const std::function<bool(unsigned long id, const image::Bitmap& pixels)>& wanted)
    {
        for (int tries = 0; tries < k_tries; ++tries) {
            std::istringstream ids(xdotool(display, { "search", "--onlyvisible", "--pid", std::to_string(process.pid()) }));
            for (unsigned long id; ids >> id;) {
                image::Bitmap pixels = display.window_pixels(id);
                if (drawn(pixels) && wanted(id, pixels))
                    return id;
            }
            std::this_thread::sleep_for(k_poll_step);
        }
        return 0;
    }

    static bool drawn(const image::Bitmap& pixels)
    {
        return !pixels.empty() && pixels.pixel(pixels.width() / 2, pixels.height() / 2) != image::Rgb {};
    }

    // The window's pixels once `done` holds for them (the other process draws in its own time).
    bool pixels_become(unsigned long window, const std::function<bool(const image::Bitmap&)>& done)
    {
        for (int tries = 0; tries < k_tries; ++tries) {
            if (done(display.window_pixels(window)))
                return true;
            std::this_thread::sleep_for(k_poll_step);
        }
        return false;
    }

    void click(unsigned long window, int x, int y)
    {
        xdotool(display, { "mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
                             "click", "1" });
    }

    XDisplay display;
};

}

TEST_F(HostPages, ScreenshotShowsThePageWithTheControlsDrawnInTheirBoxes)
{
    int status = -1;
    std::string out = run_program(tuvi({ "run", "strip.html", "--for", "1", "--screenshot", "shot.png", "--size", "800x300" }),
        environment(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("ready 3"), std::string::npos) << "the run's own output is unchanged";
    image::Bitmap shot = read_png(folder / "shot.png");
    ASSERT_EQ(shot.width(), 800);
    ASSERT_EQ(shot.height(), 300);
    std::vector<Spot> glyphs = delete_glyphs(shot);
    ASSERT_EQ(glyphs.size(), 3u);
    // Each tile's picture stands above and left of its glyph, stretched over the tile.
    const image::Rgb colours[] = { k_red, k_green, k_blue };
    for (size_t i = 0; i < glyphs.size(); ++i)
        EXPECT_EQ(shot.pixel(glyphs[i].x - 30, glyphs[i].y - 30), colours[i]) << "tile " << i;
    EXPECT_EQ(shot.pixel(799, 299), (image::Rgb { 255, 255, 255 })) << "the page's ground";
}

TEST_F(HostPages, PictureBookmarksOfThePlayerAreaShowInTheStrip)
{
    // The page plays and takes two bookmarks from the screen (the player area as the renderer
    // draws it, here the reference player page's white ground), which the strip shows.
    std::filesystem::create_directory_symlink(std::filesystem::path(PLAYER_PAGE).parent_path(), folder / "pages");
    std::filesystem::copy_file(SCREEN_COPY_PAGE, folder / "lecture.html");
    int status = -1;
    std::string out = run_program(
        tuvi({ "run", "lecture.html", "--for", "2.5", "--screenshot", "shot.png", "--size", "1024x700" }), environment(),
        &status);
    EXPECT_EQ(status, 0) << out;
    image::Bitmap shot = read_png(folder / "shot.png");
    std::vector<Spot> glyphs = delete_glyphs(shot);
    ASSERT_EQ(glyphs.size(), 2u) << out;
    for (const Spot& glyph : glyphs)
        EXPECT_EQ(shot.pixel(glyph.x - 30, glyph.y - 40), (image::Rgb { 255, 255, 255 })) << "not a black bitmap";
}

TEST_F(HostPages, ScreenshotRefusesABadSizeAndReportsAnUnwritableFile)
{
    int status = -1;
    // Each side is 1 to 16384 pixels.
    for (const char* size : { "800", "0x300", "800x0", "16385x300", "800x16385", "-800x300" }) {
        run_program(tuvi({ "run", "strip.html", "--screenshot", "shot.png", "--size", size }), environment(), &status);
        EXPECT_EQ(status, 2) << size;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "shot.png"));
    run_program(tuvi({ "run", "strip.html", "--for", "0.2", "--screenshot", "no/such/folder/shot.png" }), environment(),
        &status);
    EXPECT_EQ(status, 1);
}

TEST_F(WindowTest, ClickingATilesDeleteGlyphRemovesTheTileAndRewritesTheFile)
{
    ChildProcess window_process(tuvi({ "open", "strip.html", "--size", "800x300" }), environment(display.name()));
    ASSERT_TRUE(window_process.wait_for_line("ready 3", 10s));
    unsigned long window = window_of(window_process);
    ASSERT_NE(window, 0u);
    std::vector<Spot> glyphs;
    ASSERT_TRUE(pixels_become(window, [&](const image::Bitmap& pixels) {
        glyphs = delete_glyphs(pixels);
        return glyphs.size() == 3;
    }));
    EXPECT_EQ(tbm_count(folder / "bookmarks" / "onlinebm_lecture.tbm"), "003");

    click(window, glyphs[1].x + 4, glyphs[1].y + 4);

    EXPECT_TRUE(pixels_become(window, [](const image::Bitmap& pixels) { return delete_glyphs(pixels).size() == 2; }));
    EXPECT_EQ(tbm_count(folder / "bookmarks" / "onlinebm_lecture.tbm"), "002");
    image::Bitmap after = display.window_pixels(window);
    std::vector<Spot> left = delete_glyphs(after);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(after.pixel(left[1].x - 30, left[1].y - 30), k_blue) << "the blue tile moved left into the gap";

    display.request_close(window);
    EXPECT_EQ(window_process.wait_exit(10s), 0) << "closing the window ends the run";
}

TEST_F(WindowTest, MessageBoxesAreModalWindowsAnsweredByMouseEnterAndEscape)
{
    folder.write("ask.html", R"(<html><head><title>ask</title></head><body><script>
console.log("first " + confirm("delete?"));
console.log("second " + confirm("really?"));
alert("done");
console.log("after alert");
window.close();
</script></body></html>)");
    ChildProcess window_process(tuvi({ "open", "ask.html", "--size", "400x300" }), environment(display.name()));
    // The page is loading: the box comes first, the page's window after it.
    unsigned long box = window_of(window_process);
    ASSERT_NE(box, 0u);
    std::istringstream geometry(xdotool(display, { "getwindowgeometry", "--shell", std::to_string(box) }));
    std::map<std::string, int> values;
    for (std::string line; std::getline(geometry, line);) {
        size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = std::stoi(line.substr(equals + 1));
    }
    // OK and Cancel stand centred at the bottom, 75 x 25 with 8 between them, 16 from the edge.
    int ok_left = (values["WIDTH"] - 158) / 2;
    click(box, ok_left + 37, values["HEIGHT"] - 16 - 12);
    EXPECT_TRUE(window_process.wait_for_line("first true", 10s));

    unsigned long second = window_of(window_process, box);
    ASSERT_NE(second, 0u);
    xdotool(display, { "key", "--window", std::to_string(second), "Escape" });
    EXPECT_TRUE(window_process.wait_for_line("second false", 10s));

    unsigned long third = window_of(window_process, second);
    ASSERT_NE(third, 0u);
    xdotool(display, { "key", "--window", std::to_string(third), "Return" });
    EXPECT_TRUE(window_process.wait_for_line("after alert", 10s));
    EXPECT_EQ(window_process.wait_exit(10s), 0) << "window.close() ends the run";
}

TEST_F(WindowTest, DraggingTheVolumeKnobSendsTheVolumeToThePlayerPage)
{
    ChildProcess window_process(tuvi({ "open", "player.html", "--size", "700x560" }), environment(display.name()));
    ASSERT_TRUE(window_process.wait_for_line("player page ready", 10s));
    unsigned long window = window_of(window_process);
    ASSERT_NE(window, 0u);
    std::string id = std::to_string(window);
    std::string x = std::to_string(k_volume_knob_centre.x), y = std::to_string(k_volume_knob_centre.y);
    std::string left = std::to_string(k_volume_knob_centre.x - 39);
    xdotool(display, { "mousemove", "--window", id, x, y, "mousedown", "1" });
    xdotool(display, { "mousemove", "--window", id, left, y });
    xdotool(display, { "mouseup", "1" });
    // Half of the track to the left: about half the volume, as the player page hears it.
    EXPECT_TRUE(window_process.wait_for_line("WMPPlayer.Volume=-", 10s));
}

TEST_F(WindowTest, TheRecordDialogIsAModalWindowAnsweredWithTheMouse)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the sanitizers the dialog's window takes input too late for the clicks; the normal "
                    "build runs this test";
#endif
    std::string page = (folder / "player.html").string();
    std::ifstream in(page);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    text.replace(text.find("console.log(\"player page ready\");"), 0, "setTimeout(record, 0);");
    folder.write("player.html", text);
    ChildProcess window_process(tuvi({ "open", "player.html", "--size", "700x560" }), environment(display.name()));
    ASSERT_TRUE(window_process.wait_for_line("player page ready", 10s));
    // The page's window may show before the dialog does: the dialog is the one narrower than it.
    unsigned long dialog
        = window_of(window_process, [](unsigned long, const image::Bitmap& pixels) { return pixels.width() < 700; });
    ASSERT_NE(dialog, 0u);
    // RadioButton2 ("VOD영상을 녹화") at 224, 120; BitBtn1 (확인) at 112, 168, 75 x 25.
    click(dialog, 230, 128);
    click(dialog, 149, 180);
    EXPECT_TRUE(window_process.wait_for_line("VODRecord", 10s));
    EXPECT_TRUE(window_process.wait_for_line("RecordMode 2", 10s));
}
