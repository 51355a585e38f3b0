/*
 * Checks one overlap-add step on its own. A windowed segment is summed into an output buffer at a
 * given position, and the position then moves on by one hop. Every sum is clamped to the sample
 * width, and both channels of a stereo pair are handled at the same positions. Expected values
 * come from SegmentWindow itself, so they follow whatever window the code uses.
 */
#include "speedfilter/timescale/overlap_add.h"
#include "speedfilter/timescale/window.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tuvi::timescale;

TEST(OverlapAddSegment, PlacesTheWindowedSegmentAndAdvancesByOneHop)
{
    std::vector<std::int16_t> input(3000);
    // Steps of 37, shifted into the signed 16-bit range, spread the samples over the whole range,
    // so a wrong read offset shows up as a wrong value.
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<std::int16_t>(static_cast<int>(i * 37 % 65536) - 32768);
    std::vector<std::int16_t> output(4000, 0);
    std::size_t output_position = 500;

    // Reading starts at input frame 700 and writing at output frame 500. The position then moves
    // by k_hop_length, which is 1000 here, to 1500.
    OverlapAddSegment(700, output_position, SegmentWindow(), k_hop_length, input.data(), nullptr,
                      output.data(), nullptr);

    EXPECT_EQ(output_position, 1500u);
    const auto& window = SegmentWindow();
    for (std::size_t i = 0; i < k_segment_length; ++i)
        ASSERT_EQ(output[500 + i], static_cast<int>(input[700 + i] * window[i])) << i;
    // The frame just before the start and the frame just past the 2000-frame segment stay
    // untouched.
    EXPECT_EQ(output[499], 0);
    EXPECT_EQ(output[2500], 0);
}

TEST(OverlapAddSegment, ClampsEverySumToTheSampleRange)
{
    // At the window's middle the factor is 0.99999938, so a full-scale input adds nearly itself.
    struct Case {
        int input;
        int already_there;
        int expected;
    };
    const Case cases_16[] = {
        { 32767, 32000, 32767 },
        { 32767, 1, 32767 },       // 32766 + 1: just inside
        { 32767, 2, 32767 },       // 32766 + 2: clamped
        { -32768, -32768, -32768 },
        { -32768, -1, -32768 },
        { -32768, 100, -32667 },   // -32767 + 100
    };
    // At frame 999 the factor is 0.99999938. So 32767 scales and truncates to 32766, and -32768
    // scales to -32767.
    const std::size_t middle = 999;
    for (const auto& c : cases_16) {
        std::vector<std::int16_t> input(k_segment_length, static_cast<std::int16_t>(c.input));
        std::vector<std::int16_t> output(k_segment_length, static_cast<std::int16_t>(c.already_there));
        std::size_t position = 0;
        OverlapAddSegment(0, position, SegmentWindow(), k_hop_length, input.data(), nullptr,
                          output.data(), nullptr);
        EXPECT_EQ(output[middle], c.expected) << c.input << " onto " << c.already_there;
    }

    // Eight-bit samples are unsigned and clamp to 0..255. Scaled, 255 truncates to 254 and 128 to
    // 127.
    const Case cases_8[] = {
        { 255, 200, 255 },
        { 255, 1, 255 },           // 254 + 1
        { 128, 128, 255 },
        { 128, 0, 127 },
    };
    for (const auto& c : cases_8) {
        std::vector<std::uint8_t> input(k_segment_length, static_cast<std::uint8_t>(c.input));
        std::vector<std::uint8_t> output(k_segment_length, static_cast<std::uint8_t>(c.already_there));
        std::size_t position = 0;
        OverlapAddSegment(0, position, SegmentWindow(), k_hop_length, input.data(), nullptr,
                          output.data(), nullptr);
        EXPECT_EQ(output[middle], c.expected) << c.input << " onto " << c.already_there;
    }
}

TEST(OverlapAddSegment, StereoAddsBothChannelsAtTheSamePositions)
{
    std::vector<std::int16_t> left(k_segment_length, 1000);
    std::vector<std::int16_t> right(k_segment_length, -2000);
    std::vector<std::int16_t> out_left(k_segment_length + 1000, 5);
    std::vector<std::int16_t> out_right(k_segment_length + 1000, 7);
    std::size_t position = 1000;
    OverlapAddSegment(0, position, SegmentWindow(), k_hop_length, left.data(), right.data(),
                      out_left.data(), out_right.data());
    EXPECT_EQ(position, 2000u);
    // Output before frame 1000 keeps its fill values 5 and 7, because the sums land from frame
    // 1000 on.
    EXPECT_EQ(out_left[999], 5);
    EXPECT_EQ(out_right[999], 7);
    EXPECT_EQ(out_left[1999], 5 + 999);    // 1000 × 0.99999938, truncated
    EXPECT_EQ(out_right[1999], 7 - 1999);  // -2000 × 0.99999938, truncated toward zero
}
