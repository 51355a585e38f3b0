#include "speedfilter/timescale/time_scale_state.h"
#include "speedfilter/timescale/window.h"
#include "tests/speedfilter/pcm.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tuvi::timescale;
using namespace tuvi::timescale::test;

namespace {

// Stereo bytes with the two channels of every frame exchanged.
std::vector<std::uint8_t> swap_channels(const std::vector<std::uint8_t>& bytes, int bits_per_sample)
{
    std::vector<std::uint8_t> swapped(bytes.size());
    const std::size_t sample_bytes = static_cast<std::size_t>(bits_per_sample / 8);
    for (std::size_t at = 0; at < bytes.size(); at += 2 * sample_bytes)
        for (std::size_t b = 0; b < sample_bytes; ++b) {
            swapped[at + b] = bytes[at + sample_bytes + b];
            swapped[at + sample_bytes + b] = bytes[at + b];
        }
    return swapped;
}

// One channel of interleaved stereo bytes, as mono bytes.
std::vector<std::uint8_t> channel_of(const std::vector<std::uint8_t>& bytes, int channel,
                                     int bits_per_sample)
{
    const std::size_t sample_bytes = static_cast<std::size_t>(bits_per_sample / 8);
    std::vector<std::uint8_t> mono;
    for (std::size_t at = channel * sample_bytes; at < bytes.size(); at += 2 * sample_bytes)
        mono.insert(mono.end(), bytes.begin() + at, bytes.begin() + at + sample_bytes);
    return mono;
}

}

TEST(StretchSamples, AtRateOneNothingIsTouched)
{
    TimeScaleState state;
    state.SetRate(1.5);
    const auto first = noise(3000, 2, 16, 1);
    stretch_all(state, 2, 16, first);
    state.SetRate(1.0);
    const std::size_t carry = state.CarryLength();
    const double phase = state.Phase();

    const auto passing = noise(4410, 2, 16, 2);
    std::vector<std::uint8_t> output(20000, 0xAB);
    const Stretch result = state.StretchSamples(2, 16, passing, output);
    EXPECT_EQ(result.result, StretchResult::Unchanged);
    EXPECT_EQ(result.output_bytes, 0u);
    EXPECT_EQ(output, std::vector<std::uint8_t>(20000, 0xAB));
    EXPECT_EQ(state.CarryLength(), carry);
    EXPECT_EQ(state.Phase(), phase);

    // Processing resumes from the carried state as if the passing buffer had never come.
    TimeScaleState twin;
    twin.SetRate(1.5);
    stretch_all(twin, 2, 16, first);
    twin.SetRate(1.0);
    twin.SetRate(1.5);
    state.SetRate(1.5);
    const auto next = noise(4410, 2, 16, 3);
    EXPECT_EQ(stretch_all(state, 2, 16, next), stretch_all(twin, 2, 16, next));
}

TEST(StretchSamples, UnsupportedFormatsPassUnchanged)
{
    struct Case {
        int channels;
        int bits_per_sample;
    };
    const Case cases[] = { { 1, 24 }, { 2, 32 }, { 1, 12 }, { 3, 16 }, { 6, 8 }, { 0, 16 } };
    for (const auto& c : cases) {
        TimeScaleState state;
        state.SetRate(2.0);
        const std::vector<std::uint8_t> input(6000, 7);
        std::vector<std::uint8_t> output(20000, 0xAB);
        const Stretch result = state.StretchSamples(c.channels, c.bits_per_sample, input, output);
        EXPECT_EQ(result.result, StretchResult::Unchanged) << c.channels << "x" << c.bits_per_sample;
        EXPECT_EQ(output, std::vector<std::uint8_t>(20000, 0xAB));
        EXPECT_EQ(state.CarryLength(), 0u);
        EXPECT_FALSE(state.Stretches(c.channels, c.bits_per_sample));
    }
}

TEST(StretchSamples, MonoBuffersOf4410FramesFromAFreshState)
{
    struct Case {
        double rate;
        std::size_t output_frames[4];
    };
    const Case cases[] = {
        { 2.0, { 2000, 2000, 2000, 2000 } },
        { 0.5, { 5000, 8000, 10000, 8000 } },
    };
    const std::size_t carries[4] = { 1410, 1820, 1230, 1640 };
    for (const auto& c : cases) {
        TimeScaleState state;
        state.SetRate(c.rate);
        for (int i = 0; i < 4; ++i) {
            const auto output = stretch_all(state, 1, 16, noise(4410, 1, 16, i));
            EXPECT_EQ(output.size() / 2, c.output_frames[i]) << c.rate << " buffer " << i;
            EXPECT_EQ(state.CarryLength(), carries[i]) << c.rate << " buffer " << i;
        }
    }
}

TEST(StretchSamples, AtRateTwoALongStreamComesOutHalfAsLongInWholeHops)
{
    TimeScaleState state;
    state.SetRate(2.0);
    std::size_t input_frames = 0;
    std::size_t output_frames = 0;
    for (int i = 0; i < 200; ++i) {
        const auto output = stretch_all(state, 2, 16, noise(4410, 2, 16, i));
        ASSERT_EQ(output.size() / 4 % 1000, 0u) << "buffer " << i;
        input_frames += 4410;
        output_frames += output.size() / 4;
    }
    EXPECT_LE(output_frames, input_frames / 2 + 1000);
    EXPECT_GE(output_frames + 2000, input_frames / 2);
}

TEST(StretchSamples, AFirstBufferUnderOneSegmentIsCarriedWholeAndLaterCompleted)
{
    TimeScaleState state;
    state.SetRate(2.0);
    EXPECT_TRUE(stretch_all(state, 1, 16, {}).empty());
    EXPECT_EQ(state.CarryLength(), 0u);
    const auto first = noise(1500, 1, 16, 4);
    EXPECT_TRUE(stretch_all(state, 1, 16, first).empty());
    EXPECT_EQ(state.CarryLength(), 1500u);

    // 600 more frames make one segment: its rising half fades in from 0 and comes out.
    const auto output = to_samples(stretch_all(state, 1, 16, noise(600, 1, 16, 5)), 16);
    ASSERT_EQ(output.size(), 1000u);
    EXPECT_EQ(state.CarryLength(), 1100u);
    const auto input = to_samples(first, 16);
    const auto& window = SegmentWindow();
    for (std::size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(output[i], static_cast<int>(input[i] * window[i])) << i;
}

TEST(StretchSamples, TheFirstPlacementOf8BitAudioRampsUpFromZero)
{
    TimeScaleState state;
    state.SetRate(2.0);
    const auto output = stretch_all(state, 1, 8, constant(2000, 1, 8, 128));
    ASSERT_EQ(output.size(), 1000u);
    EXPECT_EQ(output[0], 0);
    EXPECT_EQ(output[500], 64);
    EXPECT_EQ(output[999], 127);
}

TEST(StretchSamples, AConstantInputStaysWithinItsBounds)
{
    const int values[] = { 0, 1, 1000, 12345, 32000 };
    const double rates[] = { 0.5, 0.8, 1.5, 2.0, 8.0 };
    for (int value : values)
        for (double rate : rates) {
            TimeScaleState state;
            state.SetRate(rate);
            std::vector<int> output;
            for (int i = 0; i < 30; ++i) {
                const auto bytes = stretch_all(state, 1, 16, constant(4410, 1, 16, value));
                const auto samples = to_samples(bytes, 16);
                output.insert(output.end(), samples.begin(), samples.end());
            }
            ASSERT_GT(output.size(), 2000u);
            for (std::size_t i = 1000; i < output.size(); ++i) {
                ASSERT_GE(output[i], value - 2) << value << " at " << rate << ", frame " << i;
                ASSERT_LE(output[i], value * 1.000785) << value << " at " << rate << ", frame " << i;
            }
        }
}

TEST(StretchSamples, FullScaleIsClampedNeverWrapped)
{
    // Two overlapping halves add up to a little more than full scale, less up to 2 lost to
    // truncation; a wrapped sum would come out with the opposite sign.
    struct Case {
        int bits_per_sample;
        int value;
        int low;
        int high;
    };
    const Case cases[] = {
        { 16, 32767, 32765, 32767 },
        { 16, -32768, -32768, -32766 },
        { 8, 255, 253, 255 },
    };
    for (const auto& c : cases)
        for (double rate : { 0.5, 1.5 }) {
            TimeScaleState state;
            state.SetRate(rate);
            std::vector<int> output;
            for (int i = 0; i < 10; ++i) {
                const auto bytes = stretch_all(state, 2, c.bits_per_sample,
                                               constant(4410, 2, c.bits_per_sample, c.value));
                const auto samples = to_samples(bytes, c.bits_per_sample);
                output.insert(output.end(), samples.begin(), samples.end());
            }
            for (std::size_t i = 2000; i < output.size(); ++i) {
                ASSERT_GE(output[i], c.low) << c.value << " at " << rate << ", sample " << i;
                ASSERT_LE(output[i], c.high) << c.value << " at " << rate << ", sample " << i;
            }
        }
}

TEST(StretchSamples, StereoChannelsShareTheirPlacements)
{
    for (int bits : { 8, 16 }) {
        TimeScaleState stereo;
        TimeScaleState swapped;
        TimeScaleState left;
        TimeScaleState right;
        for (auto* state : { &stereo, &swapped, &left, &right })
            state->SetRate(0.8);
        for (int i = 0; i < 5; ++i) {
            const auto input = noise(3000, 2, bits, i);
            const auto output = stretch_all(stereo, 2, bits, input);
            EXPECT_EQ(stretch_all(swapped, 2, bits, swap_channels(input, bits)),
                      swap_channels(output, bits)) << bits << "-bit buffer " << i;
            EXPECT_EQ(stretch_all(left, 1, bits, channel_of(input, 0, bits)),
                      channel_of(output, 0, bits));
            EXPECT_EQ(stretch_all(right, 1, bits, channel_of(input, 1, bits)),
                      channel_of(output, 1, bits));
        }
    }
}

TEST(StretchSamples, ATrailingPartialFrameIsIgnored)
{
    struct Case {
        int channels;
        int bits_per_sample;
        std::size_t extra_bytes;
    };
    const Case cases[] = { { 2, 16, 1 }, { 2, 16, 3 }, { 1, 16, 1 }, { 2, 8, 1 } };
    for (const auto& c : cases) {
        TimeScaleState whole;
        TimeScaleState ragged;
        whole.SetRate(0.5);
        ragged.SetRate(0.5);
        for (int i = 0; i < 3; ++i) {
            const auto input = noise(2500, c.channels, c.bits_per_sample, i);
            auto longer = input;
            longer.insert(longer.end(), c.extra_bytes, 0x5A);
            EXPECT_EQ(stretch_all(ragged, c.channels, c.bits_per_sample, longer),
                      stretch_all(whole, c.channels, c.bits_per_sample, input));
            EXPECT_EQ(ragged.CarryLength(), whole.CarryLength());
        }
    }
}

TEST(StretchSamples, SmallBuffersAtHalfRateNeverOverrunAndLoseNothing)
{
    // The filter's output buffer is three times its input buffer; at 0.5 one analysis hop can
    // finish 2000 frames at once, far more than a small buffer holds.
    const int channels = 2;
    const int bits = 16;
    const std::size_t frame_bytes = 4;
    const auto stream = noise(30000, channels, bits, 9);
    TimeScaleState unlimited;
    TimeScaleState limited;
    unlimited.SetRate(0.5);
    limited.SetRate(0.5);
    std::vector<std::uint8_t> expected;
    std::vector<std::uint8_t> delivered;
    const std::size_t guard = 64;

    auto feed = [&](std::span<const std::uint8_t> input, std::size_t capacity) {
        std::vector<std::uint8_t> output(capacity + guard, 0xEE);
        const Stretch result = limited.StretchSamples(channels, bits, input,
                                                      std::span(output).first(capacity));
        ASSERT_EQ(result.result, StretchResult::Stretched);
        ASSERT_LE(result.output_bytes, capacity);
        ASSERT_EQ(result.output_bytes % frame_bytes, 0u);
        for (std::size_t i = capacity; i < output.size(); ++i)
            ASSERT_EQ(output[i], 0xEE) << "written past the capacity";
        delivered.insert(delivered.end(), output.begin(), output.begin() + result.output_bytes);
    };

    std::size_t at = 0;
    for (std::size_t frames = 1; at < stream.size(); frames = frames % 300 + 37) {
        const std::size_t size = std::min(frames * frame_bytes, stream.size() - at);
        const auto input = std::span(stream).subspan(at, size);
        at += input.size();
        const auto full = stretch_all(unlimited, channels, bits, input);
        expected.insert(expected.end(), full.begin(), full.end());
        feed(input, 3 * input.size() + 2); // 2: a partial frame of room is never used
    }
    EXPECT_GT(limited.HeldLength(), 0u);
    for (int drain = 0; drain < 1000 && limited.HeldLength() > 0; ++drain)
        feed({}, 401 * frame_bytes);
    EXPECT_EQ(limited.HeldLength(), 0u);
    EXPECT_EQ(limited.CarryLength(), unlimited.CarryLength());
    EXPECT_EQ(delivered, expected);
}

TEST(StretchSamples, OutputMayBeTheInputBuffer)
{
    TimeScaleState separate;
    TimeScaleState in_place;
    separate.SetRate(0.6);
    in_place.SetRate(0.6);
    for (int i = 0; i < 4; ++i) {
        const auto input = noise(4410, 2, 16, i);
        const auto expected = stretch_all(separate, 2, 16, input);
        std::vector<std::uint8_t> buffer = input;
        buffer.resize(in_place.OutputFramesNeeded(4410) * 4);
        const auto in = std::span(buffer).first(input.size());
        const Stretch result = in_place.StretchSamples(2, 16, in, buffer);
        buffer.resize(result.output_bytes);
        EXPECT_EQ(buffer, expected) << "buffer " << i;
    }
}

TEST(StretchSamples, AChangeOfStreamFormatStartsAfresh)
{
    TimeScaleState state;
    state.SetRate(2.0);
    stretch_all(state, 2, 16, noise(4410, 2, 16, 1));
    ASSERT_EQ(state.CarryLength(), 1410u);

    TimeScaleState fresh;
    fresh.SetRate(2.0);
    const auto input = noise(2500, 1, 8, 2);
    EXPECT_EQ(stretch_all(state, 1, 8, input), stretch_all(fresh, 1, 8, input));
    EXPECT_EQ(state.CarryLength(), 1500u);
}
