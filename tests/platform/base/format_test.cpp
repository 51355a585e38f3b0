#include "platform/base/format.h"

#include <gtest/gtest.h>

using tuvi::base::format;

TEST(Format, FixedWidthTextsOfTheControls)
{
    EXPECT_EQ(format("%02d:%02d ", 1, 2), "01:02 ");
    EXPECT_EQ(format("%09ld", -1L), "-00000001");
    EXPECT_EQ(format("%s/temp/%s_%03d.jpg", "/b", "k", 7), "/b/temp/k_007.jpg");
    EXPECT_EQ(format("%s", ""), "");
}

TEST(Format, LongTextIsNotCut)
{
    std::string long_text(5000, 'x');
    EXPECT_EQ(format("<%s>", long_text.c_str()), "<" + long_text + ">");
}
