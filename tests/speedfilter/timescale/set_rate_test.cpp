#include "speedfilter/timescale/time_scale_state.h"
#include "tests/speedfilter/pcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tuvi::timescale;
using namespace tuvi::timescale::test;

namespace {

// A state at rate 1.5 whose phase stands at 0.5: one analysis hop was placed once.
TimeScaleState state_with_phase_half()
{
    TimeScaleState state;
    state.SetRate(1.5);
    stretch_all(state, 1, 16, constant(2500, 1, 16, 100));
    return state;
}

}

TEST(SetRate, TakesRatesFromHalfToEightAndPlaysAnythingElseAtOne)
{
    struct Case {
        double rate;
        bool accepted;
        double applied;
    };
    const Case cases[] = {
        { 0.5, true, 0.5 },
        { 8.0, true, 8.0 },
        { 1.5, true, 1.5 },
        { 0.49, false, 1.0 },
        { 8.01, false, 1.0 },
        { 0.0, false, 1.0 },
        { -2.0, false, 1.0 },
        { std::numeric_limits<double>::quiet_NaN(), false, 1.0 },
        { std::numeric_limits<double>::infinity(), false, 1.0 },
    };
    for (const auto& c : cases) {
        TimeScaleState state;
        state.SetRate(2.0);
        EXPECT_EQ(state.SetRate(c.rate), c.accepted) << c.rate;
        EXPECT_EQ(state.Rate(), c.applied) << c.rate;
    }
}

TEST(SetRate, AChangeInTenthsRestartsThePhase)
{
    struct Case {
        double rate;
        double phase_after;
    };
    const Case cases[] = {
        { 2.0, 0.0 },
        { 1.4, 0.0 },
        { 9.0, 0.0 },  // refused, so 1.0: a change as well
        { 1.5, 0.5 },
        { 1.55, 0.5 }, // still fifteen tenths
    };
    for (const auto& c : cases) {
        TimeScaleState state = state_with_phase_half();
        ASSERT_EQ(state.Phase(), 0.5);
        state.SetRate(c.rate);
        EXPECT_EQ(state.Phase(), c.phase_after) << c.rate;
    }
}

TEST(SetRate, AfterTheRestartTheNextAnalysisHopIsPlacedAtOnce)
{
    // From phase 0.5, 1000 more frames make one analysis hop: at 1.5 it owes no placement; after a
    // change to 2.0 the phase restarts and the hop is placed.
    struct Case {
        double rate;
        std::size_t output_frames;
    };
    const Case cases[] = { { 2.0, 1000 }, { 1.55, 0 } };
    for (const auto& c : cases) {
        TimeScaleState state = state_with_phase_half();
        state.SetRate(c.rate);
        const auto output = stretch_all(state, 1, 16, constant(1000, 1, 16, 100));
        EXPECT_EQ(output.size() / 2, c.output_frames) << c.rate;
    }
}
