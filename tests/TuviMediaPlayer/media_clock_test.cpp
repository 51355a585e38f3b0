/*
 * Checks that the media clock advances by loop time multiplied by the rate while started, holds
 * still while paused, and counts on from any newly set position.
 */
#include "TuviMediaPlayer/media_clock.h"

#include <gtest/gtest.h>

namespace tuvi::mediaplayer {
namespace {

TEST(MediaClockTest, RunsAtTheRateWhilePlayingAndStandsWhilePaused)
{
    loop::ManualClock clock(5000);
    MediaClock media(clock);
    EXPECT_EQ(media.position_ms(), 0);
    media.start();
    clock.set_now(6000);
    EXPECT_EQ(media.position_ms(), 1000);
    media.set_rate(1.4);
    clock.set_now(7000);
    // From 6000 to 7000 ms at rate 1.4 adds 1400 to the 1000 already run, giving 2400.
    EXPECT_EQ(media.position_ms(), 2400);
    media.pause();
    clock.set_now(9000);
    EXPECT_EQ(media.position_ms(), 2400);
    media.set_position(60000);
    media.start();
    clock.set_now(9500);
    // 500 ms at rate 1.4 adds 700 to the set 60000.
    EXPECT_EQ(media.position_ms(), 60700);
    media.set_rate(0.5);
    media.set_position(0);
    clock.set_now(10500);
    EXPECT_EQ(media.position_ms(), 500);
}

}
}
