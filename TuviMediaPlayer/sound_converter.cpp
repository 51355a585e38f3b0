/*
 * Converts decoded frames to interleaved 16-bit samples through a libswresample context. The
 * context is rebuilt whenever a frame's sample format, rate or channel count differs from the one
 * it was built for. The output rate and channel count are fixed at construction, so every chunk
 * matches format().
 */
#include "TuviMediaPlayer/sound_converter.h"

#include "platform/base/error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace tuvi::mediaplayer {

SoundConverter::SoundConverter(const AVCodecContext& decoder)
{
    // m_format is filled before resampler_for, which reads it for the output side.
    m_format.sample_rate = decoder.sample_rate;
    // E.g. a 5.1 stream has 6 channels and is mixed down to 2; a mono stream stays at 1.
    m_format.channels = std::clamp(decoder.ch_layout.nb_channels, 1, 2);
    m_resampler = resampler_for(decoder.ch_layout, decoder.sample_fmt, decoder.sample_rate);
    if (!m_resampler)
        throw base::Error("cannot convert the sound of this file to 16-bit samples");
    m_input = { decoder.sample_fmt, decoder.sample_rate, decoder.ch_layout.nb_channels };
}

ResamplerPointer SoundConverter::resampler_for(const AVChannelLayout& layout, int sample_format, int sample_rate) const
{
    AVChannelLayout output {};
    av_channel_layout_default(&output, m_format.channels);
    // A stream that gives only its channel count gets that count's usual layout, so it can be mixed.
    AVChannelLayout input {};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&input, layout.nb_channels);
    else
        av_channel_layout_copy(&input, &layout);
    SwrContext* made = nullptr;
    int error = swr_alloc_set_opts2(&made, &output, AV_SAMPLE_FMT_S16, m_format.sample_rate, &input,
                                    static_cast<AVSampleFormat>(sample_format), sample_rate, 0, nullptr);
    ResamplerPointer resampler(made);
    av_channel_layout_uninit(&output);
    av_channel_layout_uninit(&input);
    if (error < 0 || swr_init(resampler.get()) < 0)
        return nullptr;
    return resampler;
}

AudioChunk SoundConverter::convert(const AVFrame& frame, int64_t time_ms)
{
    AudioChunk chunk { time_ms, {} };
    const InputShape shape { frame.format, frame.sample_rate, frame.ch_layout.nb_channels };
    if (shape != m_input) {
        m_resampler = resampler_for(frame.ch_layout, frame.format, frame.sample_rate);
        // A failed rebuild leaves an empty shape, which no real frame matches, so the next frame
        // tries again.
        m_input = m_resampler ? shape : InputShape {};
    }
    if (!m_resampler)
        return chunk;
    // The capacity also counts samples still buffered in the resampler. The vector is cut back to
    // what swr_convert returned, e.g. 1152 stereo samples give 2304 values.
    int capacity = swr_get_out_samples(m_resampler.get(), frame.nb_samples);
    chunk.samples.resize(static_cast<size_t>(std::max(capacity, 0)) * m_format.channels);
    auto* output = reinterpret_cast<uint8_t*>(chunk.samples.data());
    int frames = swr_convert(m_resampler.get(), &output, capacity, const_cast<const uint8_t**>(frame.extended_data),
                             frame.nb_samples);
    chunk.samples.resize(static_cast<size_t>(std::max(frames, 0)) * m_format.channels);
    return chunk;
}

}
