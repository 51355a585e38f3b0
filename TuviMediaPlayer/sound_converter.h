#pragma once

// Turns decoded sound of any sample format and layout into AudioChunk's interleaved 16-bit
// samples at the source's rate, mixed down to at most two channels. Decoding thread only.

#include "TuviMediaPlayer/decoded_media.h"

struct AVCodecContext;
struct AVFrame;
struct SwrContext;

namespace tuvi::mediaplayer {

class SoundConverter {
public:
    // Throws tuvi::base::Error when the decoder's layout cannot be converted.
    explicit SoundConverter(const AVCodecContext& decoder);
    ~SoundConverter();
    SoundConverter(const SoundConverter&) = delete;
    SoundConverter& operator=(const SoundConverter&) = delete;

    const AudioFormat& format() const { return m_format; }
    AudioChunk convert(const AVFrame& frame, int64_t time_ms);

private:
    SwrContext* m_resampler { nullptr };
    AudioFormat m_format;
};

}
