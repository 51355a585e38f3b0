#include "tools/velotune/progress_bar.h"

#include <gtest/gtest.h>

#include <sstream>

using tuvi::velotune::ProgressBar;

TEST(ProgressBar, RedrawsOnlyWhenThePercentageChangesAndEndsItsLine)
{
    std::ostringstream out;
    {
        ProgressBar bar(out, 1000, true);
        bar.update(0);
        bar.update(4);   // still 0%
        bar.update(500);
        bar.finish();
    }
    const std::string empty = "[" + std::string(40, ' ') + "]   0%";
    const std::string half = "[" + std::string(20, '#') + std::string(20, ' ') + "]  50%";
    const std::string full = "[" + std::string(40, '#') + "] 100%";
    EXPECT_EQ(out.str(), "\r" + empty + "\r" + half + "\r" + full + "\n");
}

TEST(ProgressBar, AnInterruptedBarStillEndsItsLine)
{
    std::ostringstream out;
    {
        ProgressBar bar(out, 10, true);
        bar.update(3);
    }
    EXPECT_EQ(out.str().back(), '\n');
    EXPECT_NE(out.str().find(" 30%"), std::string::npos);
}

TEST(ProgressBar, AHiddenBarWritesNothing)
{
    std::ostringstream out;
    {
        ProgressBar bar(out, 1000, false);
        bar.update(500);
        bar.finish();
    }
    EXPECT_EQ(out.str(), "");
}
