#include "platform/image/bmp.h"
#include "platform/ui/rendering.h"
#include "tests/platform/browser/browser_bench.h"

#include <gtest/gtest.h>

using namespace tuvi;
using namespace tuvi::test;

namespace {

bool is_blue_ink(image::Rgb p)
{
    return p.b > 150 && p.r < 120 && p.g < 120;
}

}

TEST(PageView, LaysOutBlocksTextTablesAndPicturesOnTheBodysGround)
{
    BrowserBench bench;
    image::Bitmap picture(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            picture.set_pixel(x, y, { 0, 200, 0 });
    std::vector<uint8_t> bmp = image::encode_bmp(picture);
    bench.folder.write("pic.bmp", std::string(bmp.begin(), bmp.end()));
    bench.open("page.html", R"html(<html><head><title>제목 page</title></head>
<body style="margin: 0; background: #102030">
<div style="width: 100px; height: 50px; background: #ff0000"></div>
<p style="color: #0000ff; margin: 0; height: 20px">Text 글자</p>
<table style="border-collapse: collapse"><tr><td style="border: 2px solid #ffff00; width: 40px; height: 20px"></td></tr></table>
<img src="pic.bmp">
</body></html>)html");
    bench.browser.set_bounds(0, 0, 300, 200);

    image::Bitmap shot = ui::draw_to_bitmap(bench.browser);
    EXPECT_EQ(shot.pixel(50, 25), (image::Rgb { 255, 0, 0 })) << "the block at its size";
    EXPECT_EQ(shot.pixel(150, 25), (image::Rgb { 0x10, 0x20, 0x30 })) << "the body's ground beside it";
    EXPECT_EQ(shot.pixel(299, 199), (image::Rgb { 0x10, 0x20, 0x30 })) << "and below the document";
    int ink = 0;
    for (int y = 50; y < 70; ++y)
        for (int x = 0; x < 150; ++x)
            ink += is_blue_ink(shot.pixel(x, y));
    EXPECT_GT(ink, 40) << "the paragraph's text, Hangul included, in its colour";
    EXPECT_EQ(shot.pixel(1, 71), (image::Rgb { 255, 255, 0 })) << "the cell's border";
    int picture_pixels = 0;
    for (int y = 90; y < 130; ++y)
        for (int x = 0; x < 40; ++x)
            picture_pixels += shot.pixel(x, y) == image::Rgb { 0, 200, 0 };
    EXPECT_EQ(picture_pixels, 200) << "the picture at its own size";
    EXPECT_EQ(bench.browser.document_title(), "제목 page");
    EXPECT_TRUE(bench.problems.empty());
}

TEST(PageView, AMissingPictureIsReportedAndShowsNothing)
{
    BrowserBench bench;
    bench.open("page.html", R"html(<body style="margin: 0"><img src="none.bmp" width="30" height="30"></body>)html");
    bench.browser.set_bounds(0, 0, 100, 100);
    image::Bitmap shot = ui::draw_to_bitmap(bench.browser);
    EXPECT_EQ(shot.pixel(10, 10), (image::Rgb { 255, 255, 255 }));
    ASSERT_EQ(bench.problems.size(), 1u);
    EXPECT_NE(bench.problems[0].find("none.bmp"), std::string::npos);
}

TEST(PageInput, AClickOnAPageElementRunsItsOnclickScript)
{
    BrowserBench bench;
    bench.open("page.html", R"html(<body style="margin: 0">
<div onclick="console.log('clicked the row')" style="height: 40px"><button style="width: 80px; height: 30px" onclick="console.log('pressed')">재생</button></div>
<div style="height: 40px">nothing</div></body>)html");
    bench.browser.set_bounds(0, 0, 200, 200);
    auto click = [&](int x, int y, int release_x, int release_y) {
        bench.browser.input().mouse_down(ui::mbLeft, x, y, 0, false);
        bench.browser.input().mouse_up(ui::mbLeft, release_x, release_y, 0);
    };
    click(10, 10, 12, 12);
    click(150, 10, 150, 10);
    click(10, 50, 10, 50);
    click(10, 10, 10, 50);
    EXPECT_EQ(bench.console, (std::vector<std::string> { "pressed", "clicked the row" }))
        << "the button's own script, the enclosing element's, none outside, none when released elsewhere";
    EXPECT_TRUE(bench.problems.empty());
}
