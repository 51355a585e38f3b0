#include "speedfilter/timescale/similarity_stretch.h"
#include "tests/speedfilter/pcm.h"
#include "tools/stretchmeasure/sound_measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace tuvi::timescale;
using namespace tuvi::timescale::test;

namespace {

// Samples of a 16-bit stream, channel 0 only, as floats.
std::vector<float> channel_0(const std::vector<std::uint8_t>& bytes, int channels)
{
    const std::vector<int> samples = to_samples(bytes, 16);
    std::vector<float> values;
    for (std::size_t i = 0; i < samples.size(); i += static_cast<std::size_t>(channels))
        values.push_back(static_cast<float>(samples[i]));
    return values;
}

std::vector<std::uint8_t> tone(double hz, double seconds, int sample_rate, int channels)
{
    std::vector<int> samples;
    const auto frames = static_cast<std::size_t>(seconds * sample_rate);
    for (std::size_t i = 0; i < frames; ++i) {
        const int value = static_cast<int>(std::lround(16384.0 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / sample_rate)));
        for (int c = 0; c < channels; ++c)
            samples.push_back(value);
    }
    return to_bytes(samples, 16);
}

// The whole input through the routine in buffers of `frames`, as a filter receives it.
std::vector<std::uint8_t> stretch_in_buffers(SimilarityStretch& routine, int channels, int bits,
                                             const std::vector<std::uint8_t>& input, std::size_t frames)
{
    const std::size_t frame_bytes = static_cast<std::size_t>(channels * bits / 8);
    std::vector<std::uint8_t> output;
    for (std::size_t at = 0; at < input.size(); at += frames * frame_bytes) {
        const std::size_t length = std::min(frames * frame_bytes, input.size() - at);
        const auto part = stretch_all(routine, channels, bits, std::span(input).subspan(at, length));
        output.insert(output.end(), part.begin(), part.end());
    }
    return output;
}

// Buffer lengths of 1 to `most` frames in a fixed pseudo-random order, as a stream's calls may cut it.
class RandomCuts {
public:
    RandomCuts(std::uint32_t seed, std::size_t most) : m_state(seed), m_most(most) { }
    std::size_t next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return 1 + (m_state >> 16) % m_most;
    }

private:
    std::uint32_t m_state;
    std::size_t m_most;
};

SimilarityStretch routine_at(double rate, int sample_rate)
{
    SimilarityStretch routine;
    routine.SetSampleRate(sample_rate);
    routine.SetRate(rate);
    return routine;
}

}

TEST(SimilarityStretch, StretchedTonesStayCleanerThanMinus65Decibels)
{
    struct Case {
        int sample_rate;
        double hz;
    };
    // At 16,384 points the measure's band around a 220 Hz tone is only wider than its window's
    // main lobe up to 22,050 Hz.
    for (const Case c : { Case { 22050, 220 }, Case { 22050, 440 }, Case { 22050, 1000 }, Case { 22050, 4000 },
                          Case { 44100, 440 }, Case { 44100, 1000 } })
        for (const double rate : { 1.2, 1.5, 2.0 }) {
            SimilarityStretch routine = routine_at(rate, c.sample_rate);
            const auto input = tone(c.hz, 2.0 * rate * tuvi::measures::k_tone_points / c.sample_rate, c.sample_rate, 1);
            const auto output = stretch_in_buffers(routine, 1, 16, input, static_cast<std::size_t>(c.sample_rate / 10));
            EXPECT_LE(tuvi::measures::energy_outside_tone_db(channel_0(output, 1), c.sample_rate, c.hz), -65.0)
                << c.hz << " Hz at " << c.sample_rate << " Hz, rate " << rate;
        }
}

// How much lower the top of the spectrum (0.36 to 0.48 of the sample rate) lies than its middle
// (0.05 to 0.3), in dB, averaged over the frames of the log spectrogram.
double top_below_middle_db(const std::vector<float>& samples)
{
    const auto frames = tuvi::measures::log_spectrogram(samples);
    const auto band = [&](std::size_t from, std::size_t to) {
        double total = 0.0;
        for (const auto& levels : frames)
            for (std::size_t k = from; k < to; ++k)
                total += levels[k];
        return total / static_cast<double>(frames.size() * (to - from));
    };
    return band(26, 154) - band(185, 246);
}

TEST(SimilarityStretch, AChangingSoundKeepsItsTopOctave)
{
    // Noise agrees with itself at no offset as a steady tone does, so every segment is read at a
    // whole frame; an interpolator's reading between frames would dull the top of the spectrum.
    const auto input = noise(3 * 44100, 1, 16, 11);
    const double before = top_below_middle_db(channel_0(input, 1));
    for (const double rate : { 1.2, 1.5, 2.0 }) {
        SimilarityStretch routine = routine_at(rate, 44100);
        const auto output = stretch_in_buffers(routine, 1, 16, input, 4410);
        EXPECT_NEAR(top_below_middle_db(channel_0(output, 1)), before, 0.2) << rate;
    }
}

TEST(SimilarityStretch, AStreamStartsAtFullLevel)
{
    // Nothing comes before the first segment to cross-fade with: a fade-in would soften the first
    // 12 ms after every start and every seek of a lecture.
    for (const double rate : { 0.8, 1.5 }) {
        SimilarityStretch routine = routine_at(rate, 44100);
        const std::vector<float> output = channel_0(stretch_all(routine, 1, 16, tone(1000, 0.5, 44100, 1)), 1);
        ASSERT_GE(output.size(), 44u);
        float loudest = 0.0f;
        for (std::size_t i = 0; i < 44; ++i)
            loudest = std::max(loudest, std::abs(output[i]));
        EXPECT_GE(loudest, 16000.0f) << rate;
    }
}

TEST(SimilarityStretch, ClicksComeOutSingle)
{
    constexpr int k_sample_rate = 22050;
    for (const double rate : { 0.8, 1.2, 1.5, 2.0 }) {
        std::vector<int> samples(k_sample_rate * 4);
        for (std::size_t i = 2000; i < samples.size(); i += k_sample_rate / 4)
            samples[i] = 24000;
        SimilarityStretch routine = routine_at(rate, k_sample_rate);
        const auto output = stretch_in_buffers(routine, 1, 16, to_bytes(samples, 16), 2205);
        EXPECT_LE(tuvi::measures::loudest_click_echo_db(channel_0(output, 1), k_sample_rate), -30.0) << rate;
    }
}

TEST(SimilarityStretch, AnyBufferCutsGiveTheSameOutput)
{
    struct Case {
        int channels;
        int bits;
        double rate;
        // A steady tone, whose segments are read between frames, instead of noise, whose are not.
        bool steady;
    };
    for (const Case c : { Case { 2, 16, 1.5, false }, Case { 1, 16, 0.7, false }, Case { 1, 8, 2.0, false },
                          Case { 2, 8, 3.3, false }, Case { 2, 16, 1.5, true }, Case { 1, 16, 0.7, true } }) {
        const auto input = c.steady ? tone(440, 30000.0 / 44100, 44100, c.channels) : noise(30000, c.channels, c.bits, 7);
        SimilarityStretch whole = routine_at(c.rate, 44100);
        const auto at_once = stretch_all(whole, c.channels, c.bits, input);

        SimilarityStretch cut = routine_at(c.rate, 44100);
        const std::size_t frame_bytes = static_cast<std::size_t>(c.channels * c.bits / 8);
        std::vector<std::uint8_t> pieces;
        RandomCuts cuts(5, 3000);
        for (std::size_t at = 0; at < input.size();) {
            const std::size_t length = std::min(cuts.next() * frame_bytes, input.size() - at);
            const auto part = stretch_all(cut, c.channels, c.bits, std::span(input).subspan(at, length));
            pieces.insert(pieces.end(), part.begin(), part.end());
            at += length;
        }
        EXPECT_EQ(pieces, at_once) << c.channels << " channels, " << c.bits << " bits, rate " << c.rate << (c.steady ? ", tone" : "");
        // All but the tail: the output covers the input up to the look-ahead and a hop.
        const SimilarityGeometry geometry(44100);
        const double covered = static_cast<double>(at_once.size() / frame_bytes) * c.rate;
        EXPECT_GE(covered, 30000.0 - static_cast<double>(geometry.lookahead + geometry.hop) * std::max(c.rate, 1.0));
        EXPECT_LE(covered, 30000.0);
    }
}

TEST(SimilarityStretch, EverySampleRateAndRateChangeStaysWithinTheInput)
{
    // Sample rates whose lengths do not divide evenly (48,000 Hz sums nine frames, and its
    // overlap is no whole number of sums), a rate changed between calls, and calls as short as a
    // frame: the look-ahead, the coarse sums and the dropped input must keep pace with all of them,
    // which the sanitizer build watches.
    for (const int sample_rate : { 8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000 })
        for (const int channels : { 1, 2 }) {
            SimilarityStretch routine = routine_at(1.3, sample_rate);
            const auto input = noise(static_cast<std::size_t>(sample_rate), channels, 16, 9);
            const std::size_t frame_bytes = static_cast<std::size_t>(channels * 2);
            std::size_t produced = 0;
            RandomCuts cuts(11, 2000);
            const double rates[] = { 1.3, 0.5, 8.0, 1.05, 0.77, 2.0 };
            for (std::size_t at = 0, call = 0; at < input.size(); ++call) {
                const std::size_t drawn = cuts.next();
                const std::size_t frames = call % 7 == 0 ? 1 : drawn;
                const std::size_t length = std::min(frames * frame_bytes, input.size() - at);
                routine.SetRate(rates[call % std::size(rates)]);
                produced += stretch_all(routine, channels, 16, std::span(input).subspan(at, length)).size();
                at += length;
            }
            EXPECT_GT(produced, 0u) << sample_rate << " Hz, " << channels << " channels";
            EXPECT_LE(produced / frame_bytes, 2 * input.size() / frame_bytes) << sample_rate << " Hz, " << channels << " channels";
        }
}

TEST(SimilarityStretch, AShortOutputBufferHoldsTheRestForTheNextCall)
{
    SimilarityStretch routine = routine_at(1.5, 44100);
    SimilarityStretch reference = routine_at(1.5, 44100);
    const auto input = noise(20000, 2, 16, 3);
    const auto expected = stretch_all(reference, 2, 16, input);

    std::vector<std::uint8_t> small(1000 * 4);
    const Stretch first = routine.StretchSamples(2, 16, input, small);
    EXPECT_EQ(first.result, StretchResult::Stretched);
    ASSERT_EQ(first.output_bytes, small.size());
    EXPECT_EQ(routine.HeldLength(), expected.size() / 4 - 1000);
    std::vector<std::uint8_t> delivered(small.begin(), small.end());
    const auto rest = stretch_all(routine, 2, 16, std::span<const std::uint8_t>());
    delivered.insert(delivered.end(), rest.begin(), rest.end());
    EXPECT_EQ(delivered, expected);
    EXPECT_EQ(routine.HeldLength(), 0u);
}

TEST(SimilarityStretch, PassesWhatItDoesNotStretch)
{
    SimilarityStretch routine = routine_at(1.0, 44100);
    std::vector<std::uint8_t> output(100);
    EXPECT_EQ(routine.StretchSamples(2, 16, noise(10, 2, 16, 1), output).result, StretchResult::Unchanged);
    routine.SetRate(1.5);
    EXPECT_EQ(routine.StretchSamples(2, 24, noise(10, 2, 16, 1), output).result, StretchResult::Unchanged);
    EXPECT_EQ(routine.StretchSamples(3, 16, noise(10, 3, 16, 1), output).result, StretchResult::Unchanged);
    EXPECT_FALSE(routine.SetRate(9.0));
    EXPECT_EQ(routine.Rate(), 1.0);
}

TEST(SimilarityStretch, ANewFormatStartsAfresh)
{
    SimilarityStretch routine = routine_at(1.5, 44100);
    stretch_all(routine, 2, 16, noise(5000, 2, 16, 1));
    const auto input = noise(20000, 1, 16, 2);
    SimilarityStretch fresh = routine_at(1.5, 44100);
    EXPECT_EQ(stretch_all(routine, 1, 16, input), stretch_all(fresh, 1, 16, input));

    SimilarityStretch slower = routine_at(1.5, 22050);
    stretch_all(slower, 1, 16, noise(5000, 1, 16, 1));
    slower.SetSampleRate(44100);
    SimilarityStretch faster = routine_at(1.5, 44100);
    EXPECT_EQ(stretch_all(slower, 1, 16, input), stretch_all(faster, 1, 16, input));
}

TEST(SimilarityStretch, SilenceStaysSilentAtEitherWidth)
{
    for (const int bits : { 8, 16 }) {
        SimilarityStretch routine = routine_at(1.7, 44100);
        const auto output = stretch_all(routine, 2, bits, constant(20000, 2, bits, bits == 8 ? 128 : 0));
        ASSERT_FALSE(output.empty());
        EXPECT_EQ(output, constant(output.size() / (bits / 4), 2, bits, bits == 8 ? 128 : 0)) << bits;
    }
}
