/*
 * These tests drive Playback by hand: a manual clock moves in 20 ms steps, and advance() is called
 * after each step, so position, picture and sound hand-off can be checked exactly. The fixture
 * opens one two-second file, made once for the suite, and records every sound chunk and state
 * change through the callbacks. The callbacks are set before open, so the first recorded state is
 * already Stopped before play. A hand-fed source built on DecodedQueue stands in for a slow
 * stream, so the tests can check how the clock is held while buffering and how play goes on
 * afterwards.
 */
#include "TuviMediaPlayer/playback.h"

#include "TuviMediaPlayer/media_name.h"

#include "platform/base/error.h"
#include "tests/TuviMediaPlayer/test_media.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tuvi::mediaplayer {
namespace {

// Two seconds of 10 pictures a second and stereo sound, played against a manual clock.
class PlaybackTest : public ::testing::Test {
protected:
    // The media is made once for the whole suite because each test only reads it. The folder is
    // allocated on the heap so it lives from SetUpTestSuite to TearDownTestSuite.
    static void SetUpTestSuite()
    {
        s_folder = new test::TempFolder;
        test::make_test_media(*s_folder / "lecture.mkv", 2);
    }
    static void TearDownTestSuite() { delete s_folder; }

    void SetUp() override
    {
        playback.on_sound = [this](const AudioChunk& chunk) {
            // The sound is stereo, so each frame is two samples: a chunk of 100 samples counts as
            // 50 frames.
            heard_frames += static_cast<int64_t>(chunk.samples.size()) / 2;
            // The value -1 means nothing has been heard yet.
            if (first_sound_ms < 0)
                first_sound_ms = chunk.time_ms;
            last_sound_ms = chunk.time_ms;
        };
        playback.on_state_changed = [this](PlayState state) { states.push_back(state); };
        playback.open(locate_media((*s_folder / "lecture.mkv").string()));
    }

    // Moves the clock in frame-timer steps, as the player's timer would.
    void run_for(int64_t ms)
    {
        // run_for(500) takes 25 steps. A length that is not a multiple of 20 is rounded up to a
        // whole step.
        for (int64_t step = 0; step < ms; step += 20) {
            clock.set_now(clock.now_ms() + 20);
            playback.advance();
        }
    }

    static test::TempFolder* s_folder;
    // The clock starts at 1000, not 0, so the expected positions, counted from 0, show that
    // playback measures from when it started and not from the clock's own value.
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
    // Sound may be handed on ahead of the picture, but never more than sound_lead_ms past the
    // position.
    EXPECT_LE(last_sound_ms, 500 + Playback::sound_lead_ms);
    // 44100 * 500 / 1000 = 22050 frames, which is half a second of sound at 44100 Hz.
    EXPECT_GE(heard_frames, 44100 * 500 / 1000);

    playback.pause();
    int64_t heard = heard_frames;
    run_for(1000);
    EXPECT_EQ(playback.position_ms(), 500);
    EXPECT_EQ(heard_frames, heard) << "nothing is handed on while paused";
}

TEST_F(PlaybackTest, RunsAtTheRateAndStopsAtTheEnd)
{
    // At 1.4, 1000 ms of clock makes 1400 ms of media. The second run_for would reach 2800, past
    // the 2000 ms end, so playback stops on its own.
    playback.set_rate(1.4);
    playback.play();
    run_for(1000);
    EXPECT_EQ(playback.position_ms(), 1400);
    EXPECT_EQ(playback.picture()->time_ms, 1400);
    run_for(1000);
    EXPECT_EQ(playback.state(), PlayState::Stopped);
    EXPECT_EQ(states, (std::vector<PlayState> { PlayState::Stopped, PlayState::Playing, PlayState::Stopped }));
    // Two seconds at 44100 Hz, within 5% (2205 frames), so no chunk is dropped or handed on twice.
    EXPECT_NEAR(static_cast<double>(heard_frames), 2 * 44100.0, 44100 * 0.05) << "all the sound, once";
}

TEST_F(PlaybackTest, SeekShowsThePictureOfTheTargetNotOfTheKeyFrame)
{
    // The target 1550 lies between the pictures at 1500 and 1600. The picture shown is the last
    // one at or before the target.
    playback.seek(1550);
    EXPECT_EQ(playback.position_ms(), 1550);
    ASSERT_NE(playback.picture(), nullptr);
    EXPECT_EQ(playback.picture()->time_ms, 1500);
    playback.play();
    run_for(100);
    EXPECT_EQ(first_sound_ms, 1550) << "sound from before the target is skipped";
    playback.stop();
    // stop returns the position to 0 and shows the first picture again.
    EXPECT_EQ(playback.position_ms(), 0);
    EXPECT_EQ(playback.picture()->time_ms, 0);
}

// A source the test feeds by hand, as a slow server would: nothing arrives unless the test adds it.
class HandFedSource final : public MediaSource {
public:
    HandFedSource()
    {
        // Ten seconds is more than the test ever feeds, so running out of data leads to buffering,
        // never to the end.
        m_info.duration_ms = 10000;
        m_info.has_video = true;
        m_info.audio = AudioFormat { 1000, 1 };
        m_queue.set_sound_format(*m_info.audio);
    }
    // Pictures every 100 ms and sound in chunks of 100 ms, from `from_ms` up to `to_ms`.
    void feed(int64_t from_ms, int64_t to_ms)
    {
        std::vector<VideoFrame> pictures;
        std::vector<AudioChunk> sound;
        for (int64_t ms = from_ms; ms < to_ms; ms += 100) {
            pictures.push_back({ ms, 2, 2, std::vector<uint8_t>(12) });
            sound.push_back({ ms, std::vector<int16_t>(100) });
        }
        m_queue.add(std::move(pictures), std::move(sound));
    }

    Phase phase() const override { return Phase::Open; }
    const MediaInfo& info() const override { return m_info; }
    std::string failure_text() const override { return {}; }
    // Seeking drops everything fed so far, as a stream restarting at a new offset would.
    void seek(int64_t) override { m_queue.clear(); }
    Buffered buffered() const override { return m_queue.buffered(); }
    std::optional<VideoFrame> take_picture_due(int64_t ms) override { return m_queue.take_picture_due(ms); }
    std::vector<AudioChunk> take_sound_before(int64_t ms) override { return m_queue.take_sound_before(ms); }
    // The condition is answered at once and never waited on, so a test never blocks.
    bool wait_for(const std::function<bool()>& settled, int64_t) override { return settled(); }

private:
    MediaInfo m_info;
    DecodedQueue m_queue;
};

TEST(PlaybackBufferingTest, HoldsTheClockWhileTheSourceRunsShortAndPlaysOnInStep)
{
    loop::ManualClock clock;
    Playback playback(clock);
    std::vector<int> percents;
    std::vector<PlayState> states;
    std::vector<int64_t> sound_times;
    playback.on_buffering = [&](int percent) { percents.push_back(percent); };
    playback.on_state_changed = [&](PlayState state) { states.push_back(state); };
    playback.on_sound = [&](const AudioChunk& chunk) { sound_times.push_back(chunk.time_ms); };
    auto owned = std::make_unique<HandFedSource>();
    HandFedSource& source = *owned;
    source.feed(0, 1000);
    playback.open(std::move(owned), 0);
    playback.play();
    auto run_for = [&](int64_t ms) {
        for (int64_t step = 0; step < ms; step += 20) {
            clock.set_now(clock.now_ms() + 20);
            playback.advance();
        }
    };

    run_for(1200);
    EXPECT_EQ(playback.state(), Playback::buffering_state) << "all that came is played";
    const int64_t held_at = playback.position_ms();
    // Only 1000 ms were fed, so 1200 ms of clock leaves the position held at 1000.
    EXPECT_EQ(held_at, 1000) << "the clock stops where the media runs out";
    run_for(500);
    EXPECT_EQ(playback.position_ms(), held_at);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 0);

    source.feed(1000, 1500);
    run_for(20);
    EXPECT_EQ(playback.state(), Playback::buffering_state) << "half a second is not enough to play on";
    // 500 ms buffered ahead reports 50. Once 2000 ms are ahead, play goes on by itself.
    EXPECT_EQ(percents.back(), 50);
    source.feed(1500, 3000);
    run_for(20);
    EXPECT_EQ(playback.state(), PlayState::Playing) << "plays on by itself";
    run_for(400);
    // The position resumes from the held 1000 ms, so 400 ms of clock makes 1400.
    EXPECT_EQ(playback.position_ms(), held_at + 400) << "from where the clock was held";
    EXPECT_EQ(playback.picture()->time_ms, 1400) << "the picture is the one of the clock's time";
    std::vector<int64_t> in_step;
    // One chunk every 100 ms, from 0 up to the picture's time plus the permitted lead.
    for (int64_t ms = 0; ms <= 1400 + Playback::sound_lead_ms; ms += 100)
        in_step.push_back(ms);
    EXPECT_EQ(sound_times, in_step) << "every chunk once, none skipped over the stall, none beyond the lead";
    EXPECT_EQ(states, (std::vector<PlayState> { PlayState::Stopped, PlayState::Playing, Playback::buffering_state,
                                               PlayState::Playing }));
}

}
}
