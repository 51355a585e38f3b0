#pragma once

// Turns decoded sound of any sample format and layout into AudioChunk's interleaved 16-bit
// samples at the source's rate, mixed down to at most two channels. A damaged or spliced stream
// may change its sample format, rate or channels between frames: the conversion follows each
// frame's own, while what comes out stays the format() the stream started with. Decoding thread
// only.

#include "TuviMediaPlayer/decoded_media.h"
#include "TuviMediaPlayer/ffmpeg_pointers.h"

struct AVChannelLayout;
struct AVCodecContext;
struct AVFrame;

namespace tuvi::mediaplayer {

class SoundConverter {
public:
    // Throws tuvi::base::Error when the decoder's layout cannot be converted.
    explicit SoundConverter(const AVCodecContext& decoder);

    const AudioFormat& format() const { return m_format; }
    // No samples when the frame's own sound cannot be converted.
    AudioChunk convert(const AVFrame& frame, int64_t time_ms);

private:
    // What the resampler takes in: the frame's sample format, rate and channel count.
    struct InputShape {
        int sample_format { -1 };
        int sample_rate { 0 };
        int channels { 0 };
        bool operator==(const InputShape&) const = default;
    };
    ResamplerPointer resampler_for(const AVChannelLayout& layout, int sample_format, int sample_rate) const;

    ResamplerPointer m_resampler;
    InputShape m_input;
    AudioFormat m_format;
};

}
