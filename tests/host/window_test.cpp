// The host's window and screenshots, end to end: tuvi open on an X display of the test's own,
// driven with xdotool as a user would, and tuvi run --screenshot.

#include "tests/host/window_fixture.h"

using namespace tuvi;
using namespace tuvi::test;
using namespace std::chrono_literals;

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
