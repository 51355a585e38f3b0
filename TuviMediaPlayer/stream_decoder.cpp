/*
 * Wraps one stream's decoder. The constructor opens the codec from the stream's parameters and
 * fixes the start time. decode pushes a packet and pulls every frame it yields into a callback.
 * time_ms turns a frame's timestamp into milliseconds from that start. One AVFrame is reused for
 * every frame, so a receiver cannot keep it past its call.
 */
#include "TuviMediaPlayer/stream_decoder.h"

#include "TuviMediaPlayer/ffmpeg_error.h"
#include "TuviMediaPlayer/media_input.h"
#include "platform/base/error.h"
#include "platform/base/file_bytes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>

namespace tuvi::mediaplayer {

StreamDecoder::StreamDecoder(AVStream& stream, int64_t media_start_ms, const std::filesystem::path& file)
    : m_stream_index(stream.index)
    , m_ms_per_tick(1000.0 * av_q2d(stream.time_base))
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        throw base::Error("no decoder for the " + std::string(avcodec_get_name(stream.codecpar->codec_id))
                          + " stream of " + base::path_for_message(file));
    m_context = make_codec_context(*codec);
    m_frame = make_frame();
    if (int error = avcodec_parameters_to_context(m_context.get(), stream.codecpar); error < 0)
        throw_media_error("cannot read the codec parameters of", file, error);
    // Tells the decoder the units of the packets' timestamps.
    m_context->pkt_timebase = stream.time_base;
    m_context->max_pixels = k_max_pixels;
    if (int error = avcodec_open2(m_context.get(), codec, nullptr); error < 0)
        throw_media_error("cannot open the decoder of", file, error);
    if (stream.start_time != AV_NOPTS_VALUE)
        m_start_ms = std::llround(stream.start_time * m_ms_per_tick);
    else
        m_start_ms = media_start_ms;
}

int64_t StreamDecoder::time_ms(const AVFrame& frame) const
{
    int64_t ticks = frame.best_effort_timestamp;
    if (ticks == AV_NOPTS_VALUE)
        return 0;
    // Clamped at 0, so frames before the start read as time 0, as do frames with no timestamp.
    return std::max<int64_t>(0, std::llround(ticks * m_ms_per_tick) - m_start_ms);
}

bool StreamDecoder::decode(const AVPacket* packet, const std::function<void(const AVFrame&)>& receiver)
{
    int sent = avcodec_send_packet(m_context.get(), packet);
    // EAGAIN and AVERROR_EOF are not failures here; the frames already waiting are still received
    // below.
    if (sent < 0 && sent != AVERROR_EOF && sent != AVERROR(EAGAIN))
        return false;
    for (;;) {
        int received = avcodec_receive_frame(m_context.get(), m_frame.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        receiver(*m_frame);
        // Each frame is released right after its receiver returns, before the next is pulled into
        // the same AVFrame.
        av_frame_unref(m_frame.get());
    }
}

void StreamDecoder::flush()
{
    avcodec_flush_buffers(m_context.get());
}

}
