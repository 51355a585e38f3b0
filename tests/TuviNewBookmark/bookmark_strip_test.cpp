#include "TuviNewBookmark/form.h"
#include "platform/base/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/TuviNewBookmark/bookmark_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tuvi;
using namespace tuvi::bookmark;
using namespace tuvi::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class BookmarkStripTest : public testing::Test {
protected:
    BookmarkStripTest()
    {
        control.set_TBMDir(folder.path().string());
        control.set_MediaID("lecture7");
    }

    std::string add(int32_t time_ms, const std::string& name = "snap.jpg")
    {
        std::string path = picture_file(folder, name);
        control.BookMark(path, time_ms);
        return path;
    }

    std::filesystem::path bookmark_file() const { return folder.path() / "onlinebm_lecture7.tbm"; }

    ManualLoop loop;
    TempFolder folder;
    TTuviBookmarkControl control;
};

}

TEST_F(BookmarkStripTest, TheFormIsLaidOutAsDesigned)
{
    EXPECT_EQ(control.caption(), "TuviBookmarkControl");
    EXPECT_EQ(control.ControlPanel.bounds(), (ui::Rect { 6, 6, 647, 86 }));
    EXPECT_EQ(control.BookmarkPanel.bounds(), (ui::Rect { 0, 0, 113, 80 }));
    for (ui::Panel* margin : { &control.Panel1, &control.Panel2, &control.Panel3, &control.Panel4 }) {
        EXPECT_EQ(margin->color(), ui::clWhite);
        EXPECT_EQ(margin->bevel_outer(), ui::bvNone);
    }
    EXPECT_EQ(control.Panel1.width(), 6);
    EXPECT_EQ(control.Panel4.height(), 6);
    EXPECT_FALSE(control.Timer1.enabled());
    EXPECT_EQ(control.Timer1.interval(), 10);
    EXPECT_EQ(control.BMSlotCount(), 0);
    EXPECT_FALSE(control.BMLoaded());
}

TEST_F(BookmarkStripTest, TilesLineUpInTheOrderAddedAndWidenTheStrip)
{
    add(1000, "a.jpg");
    add(2000, "b.jpg");
    add(3000, "c.jpg");

    std::vector<TfrmBM*> tiles = tiles_of(control);
    ASSERT_EQ(tiles.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tiles[i]->bounds(), (ui::Rect { 85 * i, 0, 85 * i + 85, 80 })) << i;
        EXPECT_EQ(tiles[i]->tag(), i);
        EXPECT_EQ(tiles[i]->Image.tag(), i + 1);
        EXPECT_TRUE(tiles[i]->visible());
    }
    EXPECT_EQ(control.BookmarkPanel.width(), 368);
    EXPECT_EQ(control.BMSlotCount(), 3);
    EXPECT_EQ(control.BMImages()[1], folder / "b.jpg");
    EXPECT_EQ(control.BMTimes()[2], 3000);
    EXPECT_FALSE(std::filesystem::exists(bookmark_file())) << "nothing is written before a load";
}

TEST_F(BookmarkStripTest, TheTimeShowsAsHoursMinutesAndSecondsWithATrailingSpace)
{
    struct Case {
        int32_t time_ms;
        const char* caption;
    };
    const Case cases[] = {
        { 3'723'999, "1:02:03 " },
        { 59'999, "0:00:59 " },
        { 36'000'000, "10:00:00 " },
        { 0, "0:00:00 " },
        { 999, "0:00:00 " },
    };
    for (const Case& c : cases) {
        add(c.time_ms);
        EXPECT_EQ(tiles_of(control).back()->TimeLabel.caption(), c.caption) << c.time_ms;
    }
}

TEST_F(BookmarkStripTest, ATileIsBuiltAsDesigned)
{
    add(5000);
    TfrmBM& tile = *tiles_of(control).front();

    EXPECT_EQ(tile.Panel2.align(), ui::alRight);
    EXPECT_EQ(tile.Panel2.width(), 8);
    EXPECT_EQ(tile.Panel1.bevel_inner(), ui::bvRaised);
    EXPECT_EQ(tile.Panel1.bevel_outer(), ui::bvLowered);
    EXPECT_EQ(tile.Panel3.height(), 12);
    EXPECT_EQ(tile.Panel6.height(), 3);
    EXPECT_TRUE(tile.Image.stretch());
    // "더블클릭시 해당 위치로 이동": double-click to go to this position.
    EXPECT_EQ(tile.Image.hint(),
        "\xB4\xF5\xBA\xED\xC5\xAC\xB8\xAF\xBD\xC3 \xC7\xD8\xB4\xE7 \xC0\xA7\xC4\xA1\xB7\xCE \xC0\xCC\xB5\xBF");
    EXPECT_TRUE(tile.Image.show_hint());
    EXPECT_EQ(tile.Image.picture().width(), 16) << "the snapshot itself";
    EXPECT_EQ(tile.TimeLabel.alignment(), ui::taRightJustify);
    EXPECT_EQ(tile.Panel4.bounds(), (ui::Rect { 65, 0, 77, 12 })) << "at the far right of the bottom strip";
    EXPECT_LE(tile.TimeLabel.left() + tile.TimeLabel.width(), tile.Panel4.left());
    EXPECT_EQ(tile.Image1.bounds(), (ui::Rect { 1, 2, 10, 11 }));

    const char* rows[] = { ".........", ".##...##.", ".###.###.", "..#####..", "...###...", "..#####..",
        ".###.###.", ".##...##.", "........." };
    const image::Bitmap& glyph = tile.Image1.picture();
    ASSERT_EQ(glyph.width(), 9);
    ASSERT_EQ(glyph.height(), 9);
    for (int y = 0; y < 9; ++y) {
        std::string row;
        for (int x = 0; x < 9; ++x) {
            image::Rgb pixel = glyph.pixel(x, y);
            row += pixel == image::Rgb { 0, 0, 0 } ? '#' : pixel == image::Rgb { 255, 255, 255 } ? '.' : '?';
        }
        EXPECT_EQ(row, rows[y]) << "row " << y;
    }
}

TEST_F(BookmarkStripTest, ADoubleClickChoosesTheTileAndSelectsOnTheNextTick)
{
    add(1000, "a.jpg");
    add(3'723'999, "b.jpg");
    int selections = 0;
    int32_t time_at_selection = -1;
    control.on_select = [&] {
        ++selections;
        time_at_selection = control.Time();
    };

    double_click(control, tiles_of(control)[1]->Image);

    EXPECT_EQ(control.Time(), 3'723'000) << "whole seconds";
    EXPECT_EQ(selections, 0) << "not from inside the double-click";
    loop.clock.advance(9);
    EXPECT_EQ(selections, 0);
    loop.clock.advance(1);
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(time_at_selection, 3'723'000);
    EXPECT_FALSE(control.Timer1.enabled());
    loop.clock.advance(100);
    EXPECT_EQ(selections, 1);
}

TEST_F(BookmarkStripTest, TwoDoubleClicksWithinATickSelectOnceWithTheLaterTime)
{
    add(1000, "a.jpg");
    add(2000, "b.jpg");
    int selections = 0;
    control.on_select = [&] { ++selections; };

    double_click(control, tiles_of(control)[0]->Image);
    loop.clock.advance(5);
    double_click(control, tiles_of(control)[1]->Image);
    loop.clock.advance(20);

    EXPECT_EQ(selections, 1);
    EXPECT_EQ(control.Time(), 2000);
}

TEST_F(BookmarkStripTest, ClickingTheGlyphDeletesTheTileAndWritesTheFile)
{
    add(1000, "a.jpg");
    add(2000, "b.jpg");
    add(3000, "c.jpg");
    std::vector<TfrmBM*> before = tiles_of(control);

    click(control, before[1]->Image1);
    loop.clock.advance(0); // closing frees the tile once the click is over

    std::vector<TfrmBM*> after = tiles_of(control);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[2]);
    EXPECT_EQ(after[1]->left(), 85) << "the tiles to its right move left";
    EXPECT_EQ(control.BMImages()[1], "");
    EXPECT_EQ(control.BMTimes()[1], 0);
    EXPECT_EQ(control.BMSlotCount(), 3);
    EXPECT_EQ(control.BookmarkPanel.width(), 368);
    EXPECT_EQ(control.BookmarkCount(), 2) << "written though nothing was loaded";
    EXPECT_TRUE(std::filesystem::exists(bookmark_file()));

    add(4000, "d.jpg");
    EXPECT_EQ(tiles_of(control).back()->tag(), 3) << "a deleted slot is not used again";
    EXPECT_EQ(tiles_of(control).back()->left(), 170);
}

TEST_F(BookmarkStripTest, ADeleteWhoseSaveFailsStillRemovesTheTileAndTellsTheLearner)
{
    ui::ScriptedDialogs dialogs;
    ui::set_dialog_service(&dialogs);
    add(1000);
    control.set_TBMDir(folder / "gone");
    std::filesystem::remove_all(folder.path() / "gone");

    click(control, tiles_of(control)[0]->Image1);
    loop.clock.advance(0);

    EXPECT_TRUE(tiles_of(control).empty());
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_THAT(dialogs.records()[0].text, HasSubstr("cannot be written"));
    EXPECT_EQ(dialogs.records()[0].icon, ui::MessageIcon::information);
    ui::set_dialog_service(nullptr);
}

TEST_F(BookmarkStripTest, ScrollingPlacesTheStripInStepsOfFourPixels)
{
    struct Case {
        int32_t param;
        int left;
    };
    const Case cases[] = { { 0, 2 }, { 25, -98 }, { -1, 6 }, { 1000, -3998 } };
    for (const Case& c : cases) {
        control.Scrolling(c.param);
        EXPECT_EQ(control.BookmarkPanel.left(), c.left) << c.param;
        EXPECT_EQ(control.BookmarkPanel.top(), 0);
    }
    control.Scrolling(INT32_MAX);
    EXPECT_LT(control.BookmarkPanel.left(), -1'000'000'000) << "far off, without overflow";
    control.Scrolling(INT32_MIN);
    EXPECT_GT(control.BookmarkPanel.left(), 1'000'000'000);
}

TEST_F(BookmarkStripTest, ResizingGivesTheStripTheViewportsHeightButKeepsTileWidths)
{
    add(1000);
    control.Scrolling(3);
    control.set_client_height(132);

    EXPECT_EQ(control.ControlPanel.height(), 120);
    EXPECT_EQ(control.BookmarkPanel.bounds(), (ui::Rect { -10, 0, 188, 120 }));
    EXPECT_EQ(tiles_of(control)[0]->bounds(), (ui::Rect { 0, 0, 85, 120 }));
    add(2000);
    EXPECT_EQ(tiles_of(control)[1]->width(), 125) << "a new tile takes the new height";
}

TEST_F(BookmarkStripTest, APictureThatCannotBeReadAddsNothing)
{
    std::string not_a_picture = folder / "notes.txt";
    write_bytes(not_a_picture, Bytes { 'h', 'e', 'l', 'l', 'o' });
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = { { not_a_picture, "neither a BMP nor a JPEG" }, { folder / "gone.jpg", "gone.jpg" } };
    for (const Case& c : cases) {
        try {
            control.BookMark(c.path, 1000);
            ADD_FAILURE() << c.path << " was accepted";
        } catch (const base::Error& error) {
            EXPECT_THAT(error.utf8(), HasSubstr(c.reason));
        }
    }
    EXPECT_EQ(control.BMSlotCount(), 0);
    EXPECT_TRUE(tiles_of(control).empty());
    EXPECT_EQ(control.BookmarkPanel.width(), 113);
}

TEST_F(BookmarkStripTest, AfterAll256SlotsNoBookmarkIsAdded)
{
    std::string path = picture_file(folder, "snap.jpg");
    for (int i = 0; i < 256; ++i)
        control.BookMark(path, i * 1000);
    EXPECT_THROW(control.BookMark(path, 1000), base::Error);
    EXPECT_EQ(control.BMSlotCount(), 256);
    EXPECT_EQ(tiles_of(control).size(), 256u);
}
