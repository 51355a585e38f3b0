#pragma once

// What the host's window tests stand on: a folder with the test pages and a registry of its own
// where the controls are registered, tuvi run in that folder, and for window tests an X display of
// the test's own with the ways to find the process's windows, wait for their pixels and click.

#include "platform/image/bmp.h"
#include "platform/ui/png_file.h"
#include "tests/support/child_process.h"
#include "tests/host/x_display.h"
#include "tests/support/bitmaps.h"
#include "tests/support/temp_folder.h"

#include <array>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tuvi::test {

using namespace std::chrono_literals;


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
inline std::vector<Spot> delete_glyphs(const image::Bitmap& picture)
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

inline image::Bitmap read_png(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return ui::decode_png(bytes);
}

// The record count in a TBM file's header.
inline std::string tbm_count(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string header(35, '\0');
    in.read(header.data(), 35);
    return in ? header.substr(32, 3) : "";
}

inline const char* const k_strip_page = R"(<!DOCTYPE html>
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
inline const char* const k_player_page = R"(<!DOCTYPE html>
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
