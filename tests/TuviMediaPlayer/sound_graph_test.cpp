/*
 * Tests SoundGraph playing into SDL's disk driver. With Velotune registered, Playback decodes the
 * test lecture at 1.4 times, the chunks are queued and played out, and the file the driver wrote
 * must match, byte for byte, what a TimeScaleState makes of the same buffers, at the source's
 * pitch. Without the filter, queued sound reaches the device unchanged. Each test sets the rate
 * block to 14 tenths before building its graph, and the test lecture is made once per suite.
 */
#include "TuviMediaPlayer/sound_graph.h"

#include "TuviMediaPlayer/media_name.h"
#include "TuviMediaPlayer/playback.h"
#include "platform/loop/clock.h"
#include "contracts/rate_block.h"
#include "speedfilter/timescale/time_scale_state.h"
#include "tests/TuviMediaPlayer/disk_audio.h"
#include "tests/TuviMediaPlayer/test_media.h"
#include "tests/support/own_rate_block.h"
#include "tests/support/temp_folder.h"
#include "tests/support/velotune_library.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace tuvi::mediaplayer {
namespace {

// 14 tenths is the 1.4 times the first test expects.
constexpr int k_tenths = 14;

// The player's sound graph with Velotune.ax registered in the test's registry, playing into SDL's
// disk driver, which writes what it played to a file as fast as SDL's audio thread runs.
class SoundGraphTest : public test::FilterTest {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new test::TempFolder;
        test::make_test_media(*s_folder / "lecture.mkv", 3);
    }
    static void TearDownTestSuite() { delete s_folder; }

    void SetUp() override
    {
        FilterTest::SetUp();
        // The disk driver is pointed at this test's file before any graph opens the device.
        test::play_sound_into(folder / "played.raw");
        rate_block = contracts::RateBlock::open_or_create();
        // 14 tenths is the same rate the reference routine below is given through tenths_rate.
        rate_block->set_tenths(k_tenths);
    }

    // The sound Playback hands on while it plays the whole lecture at the rate, on a manual clock.
    static std::vector<AudioChunk> decoded_sound(double rate, AudioFormat& format)
    {
        loop::ManualClock clock;
        Playback playback(clock);
        std::vector<AudioChunk> chunks;
        playback.on_sound = [&](const AudioChunk& chunk) { chunks.push_back(chunk); };
        playback.open(locate_media((*s_folder / "lecture.mkv").string()));
        format = *playback.audio_format();
        playback.set_rate(rate);
        playback.play();
        // Each round advances the manual clock 20 ms, then lets playback catch up, until it leaves
        // Playing at the end of the lecture.
        while (playback.state() == PlayState::Playing) {
            clock.advance(20);
            playback.advance();
        }
        return chunks;
    }

    // What the routine makes of the chunks, fed in the source's buffers as the graph feeds it.
    static std::vector<uint8_t> stretched_by_the_routine(const std::vector<AudioChunk>& chunks, const AudioFormat& format)
    {
        timescale::TimeScaleState routine;
        routine.SetRate(contracts::tenths_rate(k_tenths));
        // Frames per buffer are truncated before being multiplied by channels, so each piece holds
        // whole frames.
        const std::size_t buffer_samples = static_cast<std::size_t>(format.sample_rate / SoundGraph::buffers_per_second) * format.channels;
        std::vector<uint8_t> stretched;
        for (const AudioChunk& chunk : chunks) {
            for (std::size_t at = 0; at < chunk.samples.size(); at += buffer_samples) {
                const std::size_t count = std::min(buffer_samples, chunk.samples.size() - at);
                // Two bytes per 16-bit sample. A chunk's last piece may be shorter than a buffer.
                std::span<const uint8_t> in(reinterpret_cast<const uint8_t*>(chunk.samples.data() + at), count * 2);
                // out is sized by OutputFramesNeeded, but only result.output_bytes of it are kept.
                std::vector<uint8_t> out(routine.OutputFramesNeeded(count / format.channels) * format.channels * 2);
                auto result = routine.StretchSamples(format.channels, 16, in, out);
                stretched.insert(stretched.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(result.output_bytes));
            }
        }
        return stretched;
    }

    // Plays everything queued and closes the device, so that the file is complete.
    static void play_out(std::unique_ptr<SoundGraph> graph)
    {
        graph->set_playing(true);
        // Waits at most 10000 polls of 1 ms for the queue to drain. The graph is destroyed on
        // return.
        for (int wait = 0; wait < 10000 && graph->queued_ms() > 0; ++wait)
            SDL_Delay(1);
    }

    std::vector<uint8_t> played() const
    {
        std::ifstream file(folder / "played.raw", std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), {});
    }

    // The strongest frequency of channel 0 between 100 and 1000 Hz, to the hertz, over a second
    // from the middle of the sound (Goertzel's filter at each frequency): the routine's overlaps
    // sit at fixed places, so counting zero crossings would also count its seams.
    static int pitch_hz(std::span<const uint8_t> bytes, const AudioFormat& format)
    {
        // The bytes are copied into int16_t samples rather than read in place. A trailing odd byte
        // is dropped.
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        const std::size_t frames = samples.size() / format.channels;
        const std::size_t length = std::min<std::size_t>(frames, format.sample_rate);
        // Centres a window of at most one second. For example, 3 s at 44100 Hz gives 132300
        // frames, a length of 44100 and a first frame of 44100.
        const std::size_t first = (frames - length) / 2;
        int strongest = 0;
        double strongest_power = -1;
        // Runs one Goertzel pass for each of the 901 whole-hertz frequencies and keeps the one
        // with the largest power.
        for (int hz = 100; hz <= 1000; ++hz) {
            const double coefficient = 2 * std::cos(2 * M_PI * hz / format.sample_rate);
            double previous = 0, before = 0;
            for (std::size_t i = first; i < first + length; ++i) {
                const double next = samples[i * format.channels] + coefficient * previous - before;
                before = previous;
                previous = next;
            }
            // The squared magnitude at hz, from the filter's last two states.
            const double power = previous * previous + before * before - coefficient * previous * before;
            if (power > strongest_power) {
                strongest_power = power;
                strongest = hz;
            }
        }
        return strongest;
    }

    static test::TempFolder* s_folder;
    test::TempFolder folder;
    std::unique_ptr<contracts::RateBlock> rate_block;
};

test::TempFolder* SoundGraphTest::s_folder = nullptr;

std::span<const uint8_t> after_leading_silence(const std::vector<uint8_t>& bytes)
{
    // Both the device's file and the routine's output may begin with zero bytes. Trimming both
    // lines them up for the byte comparison.
    auto start = std::find_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
    return std::span(bytes).subspan(static_cast<std::size_t>(start - bytes.begin()));
}

TEST_F(SoundGraphTest, PlaysTheSoundAsTheRoutineStretchesItAtTheRateKeepingThePitch)
{
    test::RegisteredVelotune velotune(VELOTUNE_LIBRARY);
    AudioFormat format;
    const std::vector<AudioChunk> chunks = decoded_sound(contracts::tenths_rate(k_tenths), format);
    ASSERT_FALSE(chunks.empty());
    auto graph = std::make_unique<SoundGraph>(format);
    EXPECT_TRUE(graph->stretches());
    EXPECT_EQ(graph->filter_names(), (std::vector<std::u16string> { u"Sound Renderer", u"Sound Source", u"Velotune" }));
    EXPECT_EQ(graph->driver(), "disk");
    for (const AudioChunk& chunk : chunks)
        graph->queue(chunk);
    play_out(std::move(graph));

    const std::vector<uint8_t> expected = stretched_by_the_routine(chunks, format);
    const std::vector<uint8_t> file = played();
    std::span<const uint8_t> heard = after_leading_silence(file);
    std::span<const uint8_t> wanted = after_leading_silence(expected);
    // The played file may run longer than the routine's output, but the tail must be silence only.
    ASSERT_GE(heard.size(), wanted.size()) << "everything the filter delivered was played";
    EXPECT_TRUE(std::equal(wanted.begin(), wanted.end(), heard.begin())) << "byte for byte";
    EXPECT_TRUE(std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(wanted.size()), heard.end(), [](uint8_t b) { return b == 0; }))
        << "then only the device's silence";

    std::size_t decoded_frames = 0;
    for (const AudioChunk& chunk : chunks)
        decoded_frames += chunk.samples.size() / format.channels;
    const double played_frames = double(expected.size()) / (2 * format.channels);
    // The 2000-frame margin allows for the sound the routine still holds when the input ends.
    EXPECT_NEAR(played_frames, decoded_frames / 1.4, 2000) << "1.4 times as fast, but for the segment the routine holds";
    EXPECT_EQ(pitch_hz(wanted, format), test::k_test_tone_hz) << "the pitch of the source";
}

TEST_F(SoundGraphTest, WithoutTheSpeedFilterTheSoundGoesStraightToTheDevice)
{
    AudioFormat format { 44100, 2 };
    SoundGraph graph(format);
    EXPECT_FALSE(graph.stretches());
    EXPECT_EQ(graph.filter_names(), (std::vector<std::u16string> { u"Sound Renderer", u"Sound Source" }));
    // 4410 stereo frames at 44100 Hz are 100 ms, so without stretching queued_ms reports exactly
    // that.
    graph.queue({ 0, std::vector<int16_t>(4410 * 2, 1000) });
    EXPECT_EQ(graph.queued_ms(), 100) << "unchanged";
    // clear drops everything queued.
    graph.clear();
    EXPECT_EQ(graph.queued_ms(), 0);
}

}
}
