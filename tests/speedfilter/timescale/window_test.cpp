#include "speedfilter/timescale/overlap_add.h"
#include "speedfilter/timescale/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tuvi::timescale;

TEST(Window, EndsAndMiddleAreNeverExactlyZeroOrOne)
{
    const auto& window = SegmentWindow();
    EXPECT_NEAR(window[0], 0.0000024649, 1e-10);
    EXPECT_NEAR(window[1999], 0.0000024649, 1e-10);
    EXPECT_NEAR(window[999], 0.99999938, 1e-8);
    EXPECT_NEAR(window[1000], 0.99999938, 1e-8);
    EXPECT_GT(window[0], 0.0);
    EXPECT_LT(window[999], 1.0);
    for (std::size_t i = 0; i < k_segment_length; ++i)
        ASSERT_NEAR(window[i], window[k_segment_length - 1 - i], 1e-12) << i;
}

TEST(Window, HalvesOverlappingByOneHopAddUpJustAboveOne)
{
    const auto& window = SegmentWindow();
    double lowest = 2.0;
    double highest = 0.0;
    for (std::size_t i = 0; i < k_hop_length; ++i) {
        const double gain = window[i] + window[i + k_hop_length];
        lowest = std::min(lowest, gain);
        highest = std::max(highest, gain);
    }
    EXPECT_NEAR(lowest, 1.0000018, 1e-7);
    EXPECT_NEAR(highest, 1.0007850, 1e-7);
}

TEST(Window, MakeWindowFillsAnyLengthAndMatchesTheSharedSegmentWindow)
{
    std::vector<double> window(k_segment_length);
    MakeWindow(window);
    EXPECT_TRUE(std::equal(window.begin(), window.end(), SegmentWindow().begin()));

    std::vector<double> three(3);
    MakeWindow(three);
    EXPECT_NEAR(three[0], 0.5 * (1 + std::cos(-0.5 * 3.1415926535)), 1e-15);
    EXPECT_NEAR(three[1], 1.0, 1e-15);
}
