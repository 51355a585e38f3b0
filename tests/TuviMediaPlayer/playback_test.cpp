#include "TuviMediaPlayer/playback.h"

#include "platform/base/error.h"
#include "tests/TuviMediaPlayer/test_media.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tuvi::mediaplayer {
namespace {

// Two seconds of 10 pictures a second and stereo sound, played against a manual clock.
class PlaybackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new test::TempFolder;
        test::make_test_media(*s_folder / "lecture.mkv", 2);
    }
    static void TearDownTestSuite() { delete s_folder; }

    void SetUp() override
    {
        playback.on_sound = [this](const AudioChunk& chunk) {
            heard_frames += static_cast<int64_t>(chunk.samples.size()) / 2;
            if (first_sound_ms < 0)
                first_sound_ms = chunk.time_ms;
            last_sound_ms = chunk.time_ms;
        };
        playback.on_state_changed = [this](PlayState state) { states.push_back(state); };
        playback.open(*s_folder / "lecture.mkv");
    }

    // Moves the clock in frame-timer steps, as the player's timer would.
    void run_for(int64_t ms)
    {
        for (int64_t step = 0; step < ms; step += 20) {
            clock.set_now(clock.now_ms() + 20);
            playback.advance();
        }
    }

    static test::TempFolder* s_folder;
    loop::ManualClock clock { 1000 };
    Playback playback { clock };
    int64_t heard_frames { 0 };
    int64_t first_sound_ms { -1 };
    int64_t last_sound_ms { -1 };
    std::vector<PlayState> states;
};

test::TempFolder* PlaybackTest::s_folder = nullptr;

TEST_F(PlaybackTest, ShowsThePictureTheClockHasReachedAndHandsOnSoundALittleAhead)
{
    EXPECT_EQ(playback.state(), PlayState::Stopped);
    playback.play();
    run_for(500);
    EXPECT_EQ(playback.position_ms(), 500);
    ASSERT_NE(playback.picture(), nullptr);
    EXPECT_EQ(playback.picture()->time_ms, 500);
    EXPECT_LE(last_sound_ms, 500 + Playback::sound_lead_ms);
    EXPECT_GE(heard_frames, 44100 * 500 / 1000);

    playback.pause();
    int64_t heard = heard_frames;
    run_for(1000);
    EXPECT_EQ(playback.position_ms(), 500);
    EXPECT_EQ(heard_frames, heard) << "nothing is handed on while paused";
}

TEST_F(PlaybackTest, RunsAtTheRateAndStopsAtTheEnd)
{
    playback.set_rate(1.4);
    playback.play();
    run_for(1000);
    EXPECT_EQ(playback.position_ms(), 1400);
    EXPECT_EQ(playback.picture()->time_ms, 1400);
    run_for(1000);
    EXPECT_EQ(playback.state(), PlayState::Stopped);
    EXPECT_EQ(states, (std::vector<PlayState> { PlayState::Stopped, PlayState::Playing, PlayState::Stopped }));
    EXPECT_NEAR(static_cast<double>(heard_frames), 2 * 44100.0, 44100 * 0.05) << "all the sound, once";
}

TEST_F(PlaybackTest, SeekShowsThePictureOfTheTargetNotOfTheKeyFrame)
{
    playback.seek(1550);
    EXPECT_EQ(playback.position_ms(), 1550);
    ASSERT_NE(playback.picture(), nullptr);
    EXPECT_EQ(playback.picture()->time_ms, 1500);
    playback.play();
    run_for(100);
    EXPECT_EQ(first_sound_ms, 1550) << "sound from before the target is skipped";
    playback.stop();
    EXPECT_EQ(playback.position_ms(), 0);
    EXPECT_EQ(playback.picture()->time_ms, 0);
}

}
}
