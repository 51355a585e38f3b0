#include "speedfilter/timescale/time_scale_state.h"
#include "tests/speedfilter/pcm.h"
#include "tests/speedfilter/timescale/reference_stretch.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tuvi::timescale;
using namespace tuvi::timescale::test;

// Noise streams in buffers of changing sizes, with the rate changing on the way, must come out of
// the routine exactly as the plain arithmetic computes them, buffer by buffer.
TEST(StretchSamples, MatchesThePlainArithmeticBitForBit)
{
    struct Case {
        int channels;
        int bits_per_sample;
        std::vector<double> rates; // one per stretch of 8 buffers
    };
    const Case cases[] = {
        { 1, 16, { 1.5, 2.0, 0.8, 0.5 } },
        { 2, 16, { 0.5, 8.0, 1.0, 1.3, 0.7 } },
        { 1, 8, { 2.0, 0.6, 1.55, 1.5, 3.0 } },
        { 2, 8, { 0.9, 1.0, 7.9, 0.5 } },
    };
    for (const auto& c : cases) {
        TimeScaleState state;
        ReferenceState reference;
        std::uint32_t seed = 0;
        for (double rate : c.rates) {
            state.SetRate(rate);
            reference_set_rate(reference, rate);
            for (int i = 0; i < 8; ++i, ++seed) {
                const std::size_t frames = 300 + seed * 977 % 6000;
                const auto input = noise(frames, c.channels, c.bits_per_sample, seed);
                const auto expected =
                    reference_stretch(reference, c.channels, c.bits_per_sample, input);
                const auto output = stretch_all(state, c.channels, c.bits_per_sample, input);
                ASSERT_EQ(output, expected.value_or(std::vector<std::uint8_t> {}))
                    << c.channels << "x" << c.bits_per_sample << " at " << rate << ", buffer " << seed;
                ASSERT_EQ(state.CarryLength(), reference.carry_length);
                ASSERT_EQ(state.Phase(), reference.phase);
            }
        }
    }
}
