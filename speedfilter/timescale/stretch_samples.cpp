/*
 * Stretches interleaved 8- or 16-bit PCM by splitting each call's bytes into one sample array per
 * channel, overlap-adding windowed segments over the carried and new input, and interleaving the
 * finished frames back into the caller's buffer. StretchSamples picks the working set that matches
 * the sample width. StretchChannels then runs prepare, deinterleave, PlaceSegments, interleave and
 * shift_to_front in that order. m_phase, m_carry_length and m_held_length link one call to the
 * next, and KeepFormat clears them when the format changes.
 */
#include "speedfilter/timescale/overlap_add.h"
#include "speedfilter/timescale/time_scale_state.h"
#include "speedfilter/timescale/window.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tuvi::timescale {

namespace {

// 16-bit PCM is little-endian; samples are read and written in place with memcpy.
static_assert(std::endian::native == std::endian::little);

template <typename Sample>
void deinterleave(std::span<const std::uint8_t> input, std::size_t frames, bool stereo,
                  ChannelWork<Sample>& work, std::size_t at)
{
    if (frames == 0)
        return;
    const std::uint8_t* bytes = input.data();
    if (!stereo) {
        // Mono frames are already contiguous, so one copy is enough; new frames land after the
        // `at` carried frames.
        std::memcpy(work.input[0].data() + at, bytes, frames * sizeof(Sample));
        return;
    }
    Sample* left = work.input[0].data() + at;
    Sample* right = work.input[1].data() + at;
    // Each stereo frame advances the source by two samples, with channel 0 first. memcpy is used
    // because the byte input need not be aligned for 16-bit samples.
    for (std::size_t j = 0; j < frames; ++j, bytes += 2 * sizeof(Sample)) {
        std::memcpy(left + j, bytes, sizeof(Sample));
        std::memcpy(right + j, bytes + sizeof(Sample), sizeof(Sample));
    }
}

template <typename Sample>
void interleave(const ChannelWork<Sample>& work, bool stereo, std::size_t frames,
                std::uint8_t* output)
{
    if (frames == 0)
        return;
    if (!stereo) {
        std::memcpy(output, work.output[0].data(), frames * sizeof(Sample));
        return;
    }
    const Sample* left = work.output[0].data();
    const Sample* right = work.output[1].data();
    for (std::size_t j = 0; j < frames; ++j, output += 2 * sizeof(Sample)) {
        std::memcpy(output, left + j, sizeof(Sample));
        std::memcpy(output + sizeof(Sample), right + j, sizeof(Sample));
    }
}

// Grows the buffers of each present channel to what a call with total_frames of input needs and
// zero-fills the output after the held and unfinished frames.
template <typename Sample>
void prepare(ChannelWork<Sample>& work, int channels, std::size_t total_frames, std::size_t held,
             std::size_t carry)
{
    // Worst case for one call: the held frames plus at most two placements per hop of input.
    // Example: 100 held and 3000 total frames need 6100 output frames.
    const std::size_t output_size = held + 2 * total_frames;
    for (int c = 0; c < channels; ++c) {
        if (work.input[c].size() < total_frames)
            work.input[c].resize(total_frames);
        if (work.output[c].size() < output_size)
            work.output[c].resize(output_size);
        // Segments are added into the output, so everything past the held frames and the
        // unfinished tail must start at zero. The first held + carry frames are kept.
        std::fill(work.output[c].begin() + static_cast<std::ptrdiff_t>(held + carry),
                  work.output[c].begin() + static_cast<std::ptrdiff_t>(output_size), Sample {});
    }
}

// Moves [from, to) of a buffer to its start.
template <typename Sample>
void shift_to_front(std::vector<Sample>& buffer, std::size_t from, std::size_t to)
{
    // memmove because the source and destination ranges may overlap.
    if (from != to)
        std::memmove(buffer.data(), buffer.data() + from, (to - from) * sizeof(Sample));
}

}

Stretch TimeScaleState::StretchSamples(int channels, int bits_per_sample,
                                       std::span<const std::uint8_t> input,
                                       std::span<std::uint8_t> output)
{
    // Returns {Unchanged, 0}, so neither buffer nor any state is touched.
    if (!Stretches(channels, bits_per_sample))
        return {};
    // Stretches has already limited the width to 8 or 16 bits.
    const std::size_t written = bits_per_sample == 8
        ? StretchChannels(m_work8, channels, input, output)
        : StretchChannels(m_work16, channels, input, output);
    return { StretchResult::Stretched, written };
}

template <typename Sample>
std::size_t TimeScaleState::StretchChannels(ChannelWork<Sample>& work, int channels,
                                    std::span<const std::uint8_t> input,
                                    std::span<std::uint8_t> output)
{
    // Must run before m_carry_length and m_held_length are read, since a format change zeroes
    // them.
    KeepFormat(channels, sizeof(Sample));
    const bool stereo = channels == 2;
    const std::size_t frame_bytes = static_cast<std::size_t>(channels) * sizeof(Sample);
    // Integer division drops a trailing partial frame. Example: 4003 bytes of 16-bit stereo
    // (4-byte frames) give 1000 frames.
    const std::size_t new_frames = input.size() / frame_bytes;
    const std::size_t total_frames = m_carry_length + new_frames;
    prepare(work, channels, total_frames, m_held_length, m_carry_length);
    // All input is copied out before interleave writes, which is what lets `output` share memory
    // with `input`.
    deinterleave(input, new_frames, stereo, work, m_carry_length);

    std::size_t analysis_position = 0;
    const std::size_t finished = PlaceSegments(work, stereo, total_frames, analysis_position);
    // Fewer than k_segment_length frames remain once a hop was taken. The same count also measures
    // the unfinished output tail that follows the finished frames.
    const std::size_t remaining = total_frames - analysis_position;
    // Example: 3000 finished frames and 8000 bytes of 16-bit stereo room give 2000 delivered and
    // 1000 held.
    const std::size_t delivered = std::min(finished, output.size() / frame_bytes);
    interleave(work, stereo, delivered, output.data());

    for (int c = 0; c < channels; ++c) {
        // The unconsumed input moves to the front so the next call's deinterleave appends after
        // it.
        shift_to_front(work.input[c], analysis_position, total_frames);
        // The front now holds the held frames, then the tail. That matches the layout prepare
        // expects on the next call.
        shift_to_front(work.output[c], delivered, finished + remaining);
    }
    m_carry_length = remaining;
    m_held_length = finished - delivered;
    return delivered * frame_bytes;
}

// Walks the analysis hops while a whole segment of input is there and places each segment as often
// as the phase asks. Returns the output position: the end of the finished output, held frames
// included. `phase` is stored after every step, so that it carries over into the next call.
template <typename Sample>
std::size_t TimeScaleState::PlaceSegments(ChannelWork<Sample>& work, bool stereo,
                                           std::size_t total_frames, std::size_t& analysis_position)
{
    const auto& window = SegmentWindow();
    const Sample* input0 = work.input[0].data();
    const Sample* input1 = stereo ? work.input[1].data() : nullptr;
    Sample* output0 = work.output[0].data();
    Sample* output1 = stereo ? work.output[1].data() : nullptr;
    // Placing starts after the held frames, which are already finished.
    std::size_t output_position = m_held_length;
    while (total_frames - analysis_position >= k_segment_length) {
        // Worked example. At rate 0.5 and phase −0.5, a hop gets two placements (phase 0, then
        // 0.5) before the −1. At rate 2 and phase 0, one placement lifts the phase to 2, so the
        // next hop is skipped (phase 1, then 0). Each placement yields k_hop_length output frames,
        // so the output is slower or faster accordingly.
        while (m_phase <= 0.0) {
            OverlapAddSegment(analysis_position, output_position, window, k_hop_length, input0,
                              input1, output0, output1);
            m_phase = m_phase + m_rate;
        }
        analysis_position += k_hop_length;
        m_phase = m_phase - 1.0;
    }
    return output_position;
}

}
