#pragma once

// The stretch of higher quality, chosen by the learner instead of TimeScaleState's fixed-position
// overlap-add: waveform-similarity overlap-add. Segments of about 23 ms (twice the hop) are shaped
// by a raised cosine and overlap by half on the output. Each segment is taken near where
// the rate says its input lies, at the offset (within 10 ms) whose waveform best matches the
// natural continuation of the segment before: a coarse search on a mix of the channels summed down
// to about 5.5 kHz, a climb at full rate from its best offset to the nearest peak, and a cosine
// through the peak's three correlations for a fraction of a sample. Where the two agree as a
// steady tone does, a Kaiser-windowed sinc reads the segment at that fraction, and the tone comes
// out with no phase step at the joins; elsewhere, as in speech, the segment is read at the nearest
// whole frame, cheaper and with its top octave whole. Faster than 1, a segment continues the last
// one while the input lags the rate's position by up to 15 ms, and joins ahead (by 2.5 ms at
// least, the shortest voice period) as soon as the input there matches well: the skips fall in
// steady sound, as faster speech shortens its vowels most. Two rules keep clicks and plosives
// single: input is never read behind the natural continuation at rates of 1 and above (nor ahead
// of it below 1), and a join where input that would sound twice holds a sudden rise of energy
// takes the natural continuation itself (the audio there plays at its own speed and the rate
// catches up at the next joins).
//
// Fed like TimeScaleState: by the speed filter's Transform on the streaming thread under the
// receive lock, when the per-user setting chooses it, and by velotune --quality=high; one call at a
// time, no lock of its own, no files or media frameworks. Lengths follow the sample rate, which
// the caller names before it feeds a stream.
//
// The stream is one continuous signal across calls, and the output does not depend on how the
// input is cut: any cuts give the same frames in the same order. What a call has not produced yet
// is its tail: the routine looks ahead about 35 ms of input (a segment, the search and the
// interpolator) before it places a segment, so the output trails the input by up to that much
// plus a hop. The first segment starts at full level: with nothing before it to cross-fade with, a
// fade-in would soften the first 12 ms after every start and every seek.

#include "speedfilter/timescale/time_scale_state.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tuvi::timescale {

// The lengths of the stretch at one sample rate, in frames per channel.
struct SimilarityGeometry {
    explicit SimilarityGeometry(int sample_rate);

    // Output frames between segments.
    std::size_t hop;
    // Frames in which two segments cross-fade; also the template compared.
    std::size_t overlap;
    // Frames of one segment: a hop and an overlap.
    std::size_t segment;
    // Frames summed into one value of the coarse search.
    std::size_t decimation;
    // How far the chosen offset may lie on either side of the rate's position; whole sums.
    std::size_t search;
    // Faster than 1: how far the continuation may lag the rate's position, and how far ahead of it
    // a join taken early lies at least.
    std::size_t hold;
    std::size_t shortest_skip;
    // Input frames the routine needs past the rate's position before it places a segment.
    std::size_t lookahead;
    // The shape of a segment; the taper of the template that chooses a join, and of the one that
    // places it to a fraction of a frame.
    std::vector<float> window;
    std::vector<float> match_taper;
    std::vector<float> precision_taper;
    // The shape of a stream's first segment: nothing before it to cross-fade with, it rises at once.
    std::vector<float> first_window;
};

class SimilarityStretch {
public:
    // As TimeScaleState::SetRate: 0.5 to 8.0 inclusive, anything else plays at 1.0 and answers
    // false. A new rate applies from the next segment on.
    bool SetRate(double rate);
    // The sample rate of the stream fed next; a change starts the stream afresh.
    void SetSampleRate(int sample_rate);

    // As TimeScaleState::Stretches: not at exactly 1.0, mono or stereo, 8- or 16-bit PCM.
    bool Stretches(int channels, int bits_per_sample) const;

    // As TimeScaleState::StretchSamples: interleaved 8-bit unsigned or 16-bit signed
    // little-endian PCM in and out, whole frames written at the start of `output` and never past
    // its end, finished frames that do not fit held for the next call, `output` may be the input's
    // memory, a change of channels or width starts afresh. Unchanged when Stretches() is false.
    Stretch StretchSamples(int channels, int bits_per_sample, std::span<const std::uint8_t> input,
                           std::span<std::uint8_t> output);

    // Output frames that one call with input_frames new frames may produce, held ones included.
    std::size_t OutputFramesNeeded(std::size_t input_frames) const;

    double Rate() const { return m_rate; }
    // Finished output frames waiting for room in the caller's buffer.
    std::size_t HeldLength() const { return m_channels ? (m_held_to - m_held_from) / FrameBytes() : 0; }

private:
    void StartStream(int channels, int bytes_per_sample);
    void AppendInput(std::span<const std::uint8_t> input, std::size_t frames);
    // Sums the input that has come in whole widths since the last call into m_coarse.
    void ExtendCoarse();
    // Where a call's finished output goes while it fits and nothing is held: the caller's buffer,
    // `room` bytes of which it may fill, `used` so far.
    struct Destination {
        std::uint8_t* bytes;
        std::size_t room;
        std::size_t used;
    };

    // Moves held frames to the caller's buffer as far as it has room.
    void DeliverHeld(Destination& destination);
    // Places the next segment and adds its finished hop to the output.
    void PlaceSegment(Destination& destination);
    // Where the segment after one whose natural continuation lies at `continuation` is taken.
    double ChosenPosition(double continuation) const;
    // A position chosen for a segment, and how well its input matches the natural continuation
    // there: the correlation of the two over the square root of their energies, 1 at best.
    struct Match {
        double position;
        double similarity;
        // Whether the correlation peaks there, rather than still rising at an end of the range.
        bool peak;
    };
    // The position from low to high whose input best matches the natural continuation, read from
    // `continuation` on: to a fraction of a frame where the two agree as a steady tone does, else
    // the nearest whole frame. No peak, where the coarse search matches less well than
    // `least_coarse_similarity`.
    Match MatchingPosition(std::int64_t low, std::int64_t high, double continuation,
                           double least_coarse_similarity = -1.0) const;
    // The offset the coarse search chose, and how well the sums match there (1 at best).
    struct Coarse {
        std::int64_t offset;
        double similarity;
    };
    // The whole offset from low to high whose input best matches m_template, on coarse sums.
    Coarse CoarseOffset(std::int64_t low, std::int64_t high) const;
    // An offset and the correlations of a shaped template with the input there and at either side.
    struct Climbed {
        std::int64_t offset;
        double before;
        double peak;
        double after;
    };
    // From `from`, frame by frame towards the higher correlation with `shaped`, within low to high.
    Climbed ClimbToPeak(const std::vector<float>& shaped, std::int64_t from, std::int64_t low, std::int64_t high) const;
    // Whether the input from `from` to `to` holds an onset.
    bool RisesSuddenly(std::int64_t from, std::int64_t to) const;
    // Adds the finished hop of every channel to the output as the caller's bytes: to the caller's
    // buffer while it fits and nothing is held, else to m_held.
    void HoldFinishedHop(Destination& destination);
    void DropConsumedInput();
    const std::vector<float>& Mix() const;
    std::size_t FrameBytes() const
    {
        return static_cast<std::size_t>(m_channels * m_bytes_per_sample);
    }
    // Index into the input buffers of an absolute input frame.
    std::size_t At(std::int64_t frame) const { return static_cast<std::size_t>(frame - m_input_start); }

    double m_rate { 1.0 };
    int m_sample_rate { 44100 };
    SimilarityGeometry m_geometry { 44100 };
    int m_channels { 0 };
    int m_bytes_per_sample { 0 };

    // Input per channel as floats, and for stereo the sum of the channels that the search compares
    // (mono compares its channel), from the absolute frame m_input_start on. The stream begins after a margin of silence, so that the
    // first segments can be searched for and interpolated like any other.
    std::vector<float> m_input[2];
    std::vector<float> m_mix;
    // The sums of the compared signal over [k x decimation, (k + 1) x decimation) for the absolute
    // k from m_coarse_first on, m_coarse_count of them, kept with the input and followed by a block
    // of zeros: the coarse search's signal, summed once as input arrives.
    std::vector<float> m_coarse;
    std::int64_t m_coarse_first { 0 };
    std::size_t m_coarse_count { 0 };
    std::int64_t m_input_start { 0 };
    // Frames held in each of those buffers, which are larger as they grow by doubling.
    std::size_t m_input_frames { 0 };
    // Where the rate puts the next segment's input, and where the last one was taken (or a
    // negative value before the first).
    double m_nominal { 0.0 };
    double m_previous { -1.0 };
    // Per channel: the fall of the last segment, shaped, awaiting the next one's rise.
    std::vector<float> m_pending[2];
    // Per channel: the hop the last segment finished.
    std::vector<float> m_finished[2];
    // Finished output as the caller's bytes, not yet delivered: m_held[m_held_from, m_held_to).
    std::vector<std::uint8_t> m_held;
    std::size_t m_held_from { 0 };
    std::size_t m_held_to { 0 };
    // Scratch of one segment and of its search, kept to spare allocations per segment.
    std::vector<float> m_scratch;
    mutable std::vector<float> m_template;
    mutable std::vector<float> m_precise_template;
    mutable std::vector<float> m_coarse_template;
    mutable std::vector<float> m_coarse_scores;
};

}
