#pragma once

// Plays PCM audio faster or slower at unchanged pitch. The input is cut into segments of 2000
// frames that start every 1000 frames; each segment is shaped by a raised cosine and added into the
// output zero, one or several times, 1000 frames apart, as often as a phase accumulator driven by
// the rate says. There is no search for a best-matching overlap: segments sit at fixed positions.
//
// Fed by the speed filter's Transform, one media sample at a time on the streaming thread under the
// filter's receive lock, and by velotune, one file buffer at a time; each StretchSamples call
// drains what it finished into its caller's output buffer. One call at a time: the state has no
// lock of its own. It knows nothing of files or media frameworks.
//
// The stream is one continuous signal across calls: the state carries the input not yet consumed,
// the unfinished output, and finished output that did not fit the caller's buffer, which the next
// call delivers first. Nothing clears it but a change of stream format.

#include "speedfilter/timescale/channel_work.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tuvi::timescale {

// The rates the routines play: half speed to eight times as fast.
inline constexpr double k_min_rate = 0.5;
inline constexpr double k_max_rate = 8.0;

enum class StretchResult {
    // The caller's output stays as it was (the filter's copy of the input); nothing was read.
    Unchanged,
    // The output holds output_bytes of stretched audio.
    Stretched,
};

struct Stretch {
    StretchResult result { StretchResult::Unchanged };
    // Bytes written at the start of the output, whole sample frames; may be 0.
    std::size_t output_bytes { 0 };
};

class TimeScaleState {
public:
    // Takes a rate from 0.5 to 8.0 inclusive; anything else (NaN too) plays at 1.0 and answers
    // false, so that the filter can rewrite its rate block. A change in tenths (each rate times 10,
    // truncated) restarts `phase`, so that the next analysis hop is placed at once.
    bool SetRate(double rate);

    // Whether StretchSamples processes this stream at the current rate: not at exactly 1.0, and
    // only for mono or stereo 8- or 16-bit PCM. The filter asks before it fetches data pointers.
    bool Stretches(int channels, int bits_per_sample) const;

    // Processes interleaved PCM: 8-bit unsigned or 16-bit signed little-endian samples, channel 0
    // first in each frame; a trailing partial frame of the input is ignored. Writes whole frames
    // at the start of `output` and never past its end; finished frames that do not fit are held
    // and delivered first by the next call (one with empty input delivers only those).
    // Unchanged when Stretches() is false: then neither buffer nor the state is touched.
    // `output` may be the same memory as `input`. A stream whose channel count or sample width
    // differs from the previous call's starts afresh, as from a new state at the same rate: the
    // audio carried for the old format is dropped, as it cannot be played in the new one.
    Stretch StretchSamples(int channels, int bits_per_sample, std::span<const std::uint8_t> input,
                           std::span<std::uint8_t> output);

    // Output frames that one call with input_frames new frames may produce, held frames included;
    // an output buffer this large is never short.
    std::size_t OutputFramesNeeded(std::size_t input_frames) const;

    // 1.0 at creation; only SetRate changes it.
    double Rate() const { return m_rate; }
    // Placements owed by the rate, advanced by `rate` per placement and by -1 per analysis hop.
    double Phase() const { return m_phase; }
    // Input frames per channel carried to the next call (0 to 1999 once a segment was taken).
    std::size_t CarryLength() const { return m_carry_length; }
    // Finished output frames waiting for room in the caller's buffer.
    std::size_t HeldLength() const { return m_held_length; }

private:
    template <typename Sample>
    std::size_t StretchChannels(ChannelWork<Sample>& work, int channels, std::span<const std::uint8_t> input,
                        std::span<std::uint8_t> output);
    template <typename Sample>
    std::size_t PlaceSegments(ChannelWork<Sample>& work, bool stereo, std::size_t total_frames,
                               std::size_t& analysis_position);
    void KeepFormat(int channels, int bytes_per_sample);

    double m_rate { 1.0 };
    double m_phase { 0.0 };
    // Frames per channel of carried input and of unfinished output.
    std::size_t m_carry_length { 0 };
    // Frames per channel of finished output not yet delivered.
    std::size_t m_held_length { 0 };
    // Format of the carried audio; 0 until the first processed call.
    int m_channels { 0 };
    int m_bytes_per_sample { 0 };
    ChannelWork<std::uint8_t> m_work8;
    ChannelWork<std::int16_t> m_work16;
};

}
