#include "speedfilter/timescale/time_scale_state.h"

#include "speedfilter/timescale/window.h"

namespace tuvi::timescale {

namespace {

int tenths(double rate)
{
    return static_cast<int>(rate * 10.0);
}

}

bool TimeScaleState::SetRate(double rate)
{
    const bool accepted = rate >= k_min_rate && rate <= k_max_rate;
    if (!accepted)
        rate = 1.0;
    if (tenths(rate) != tenths(m_rate))
        m_phase = 0.0;
    m_rate = rate;
    return accepted;
}

bool TimeScaleState::Stretches(int channels, int bits_per_sample) const
{
    return m_rate != 1.0 && (bits_per_sample == 8 || bits_per_sample == 16)
        && (channels == 1 || channels == 2);
}

std::size_t TimeScaleState::OutputFramesNeeded(std::size_t input_frames) const
{
    // Even at the lowest rate an analysis hop is placed at most twice, so a call finishes at most
    // twice its input, carried frames included, less one segment; and less than one segment is
    // ever carried.
    return m_held_length + 2 * (input_frames + k_segment_length - 1) - k_segment_length;
}

void TimeScaleState::KeepFormat(int channels, int bytes_per_sample)
{
    if (channels == m_channels && bytes_per_sample == m_bytes_per_sample)
        return;
    m_channels = channels;
    m_bytes_per_sample = bytes_per_sample;
    m_phase = 0.0;
    m_carry_length = 0;
    m_held_length = 0;
}

}
