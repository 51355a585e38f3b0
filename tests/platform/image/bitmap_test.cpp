#include "platform/image/bitmap.h"

#include "platform/base/error.h"
#include "tests/platform/image/pictures.h"

#include <gtest/gtest.h>

using tuvi::base::Error;
using tuvi::image::Bitmap;
using tuvi::image::Rgb;

TEST(Bitmap, StartsBlackWithRowsOfThreeBytesPerPixel)
{
    Bitmap bitmap(5, 3);
    EXPECT_EQ(bitmap.width(), 5);
    EXPECT_EQ(bitmap.height(), 3);
    EXPECT_FALSE(bitmap.empty());
    EXPECT_EQ(bitmap.pixel(4, 2), Rgb {});
    EXPECT_EQ(bitmap.row(0).size(), 15u);

    bitmap.set_pixel(1, 2, { 10, 20, 30 });
    auto row = bitmap.row(2);
    EXPECT_EQ(row[3], 10);
    EXPECT_EQ(row[4], 20);
    EXPECT_EQ(row[5], 30);
    row[0] = 99;
    EXPECT_EQ(bitmap.pixel(0, 2), (Rgb { 99, 0, 0 }));
}

TEST(Bitmap, EmptyBitmaps)
{
    EXPECT_TRUE(Bitmap().empty());
    EXPECT_EQ(Bitmap().width(), 0);
    EXPECT_TRUE(Bitmap(0, 4).empty());
    EXPECT_TRUE(Bitmap(4, 0).empty());
    EXPECT_EQ(Bitmap(0, 0), Bitmap());
    EXPECT_EQ(Bitmap(0, 4).row(3).size(), 0u);
}

TEST(Bitmap, FromPixelsKeepsTheirOrder)
{
    Bitmap bitmap(2, 1, { 1, 2, 3, 4, 5, 6 });
    EXPECT_EQ(bitmap.pixel(1, 0), (Rgb { 4, 5, 6 }));
    EXPECT_THROW(Bitmap(2, 1, { 1, 2, 3 }), Error);
}

TEST(Bitmap, SizesOutsideTheLimitsAreRefused)
{
    EXPECT_THROW(Bitmap(-1, 1), Error);
    EXPECT_THROW(Bitmap(1, -1), Error);
    EXPECT_THROW(Bitmap(Bitmap::max_side + 1, 1), Error);
    EXPECT_THROW(Bitmap(1, Bitmap::max_side + 1), Error);
    EXPECT_EQ(Bitmap(Bitmap::max_side, 1).width(), Bitmap::max_side);
}

TEST(Bitmap, AccessOutsideIsAnErrorNotACrash)
{
    Bitmap bitmap(3, 2);
    for (auto [x, y] : { std::pair { -1, 0 }, { 0, -1 }, { 3, 0 }, { 0, 2 } }) {
        EXPECT_THROW(bitmap.pixel(x, y), Error) << x << "," << y;
        EXPECT_THROW(bitmap.set_pixel(x, y, {}), Error) << x << "," << y;
    }
    EXPECT_THROW(bitmap.row(2), Error);
    EXPECT_THROW(bitmap.row(-1), Error);
    EXPECT_THROW(Bitmap().pixel(0, 0), Error);
}

TEST(Bitmap, CopyRectIsClippedToTheSource)
{
    struct Case {
        int x, y, width, height;
        int expected_x, expected_y, expected_width, expected_height;
    };
    const Case cases[] = {
        { 1, 1, 3, 2, 1, 1, 3, 2 },           // wholly inside
        { 0, 0, 6, 4, 0, 0, 6, 4 },           // the whole
        { -2, -1, 4, 3, 0, 0, 2, 2 },         // over the top left corner
        { 4, 2, 10, 10, 4, 2, 2, 2 },         // over the bottom right corner
        { 6, 0, 2, 2, 0, 0, 0, 0 },           // just right of it
        { -5, -5, 5, 5, 0, 0, 0, 0 },         // just above and left of it
        { 1, 1, 0, 2, 0, 0, 0, 0 },           // no width
        { 1, 1, -3, 2, 0, 0, 0, 0 },          // a negative size
        { 2147483647, 0, 2147483647, 1, 0, 0, 0, 0 }, // no overflow at the far end
        { -2147483647 - 1, 0, 2147483647, 4, 0, 0, 0, 0 },
    };
    Bitmap source = numbered_bitmap(6, 4);
    for (const auto& c : cases) {
        Bitmap copy = source.copy_rect(c.x, c.y, c.width, c.height);
        ASSERT_EQ(copy.width(), c.expected_width) << c.x << "," << c.y;
        ASSERT_EQ(copy.height(), c.expected_height) << c.x << "," << c.y;
        for (int y = 0; y < copy.height(); ++y)
            for (int x = 0; x < copy.width(); ++x)
                EXPECT_EQ(copy.pixel(x, y), source.pixel(c.expected_x + x, c.expected_y + y));
    }
}

TEST(Bitmap, CopiesAreIndependentValues)
{
    Bitmap original = numbered_bitmap(3, 3);
    Bitmap copy = original;
    EXPECT_EQ(copy, original);
    copy.set_pixel(0, 0, { 255, 255, 255 });
    EXPECT_NE(copy, original);
    EXPECT_EQ(original.pixel(0, 0), (Rgb { 0, 0, 0 }));
}
