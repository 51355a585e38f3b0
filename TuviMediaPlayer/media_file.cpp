#include "TuviMediaPlayer/media_file.h"

#include "TuviMediaPlayer/ffmpeg_error.h"
#include "TuviMediaPlayer/interrupt_deadline.h"
#include "TuviMediaPlayer/picture_converter.h"
#include "TuviMediaPlayer/sound_converter.h"
#include "TuviMediaPlayer/stream_decoder.h"
#include "platform/base/error.h"
#include "platform/base/file_bytes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace tuvi::mediaplayer {

namespace {

// A file whose data ends this much before the length its header states was cut short: a last
// picture or a sound frame missing from a whole file never comes to as much.
constexpr int64_t k_missing_tail_ms = 1000;

// Packets in a row the decoders may refuse before the media counts as damaged: a stream joined
// between key frames (an HLS segment, a seek) starts with a few a decoder cannot use yet, while
// damaged data goes on.
constexpr int k_max_bad_packets = 25;

}

MediaFile::MediaFile(const MediaLocation& location, InterruptDeadline& interrupt, const InputLimits& limits)
    : m_file(media_name_for_message(location))
    , m_interrupt(interrupt)
    , m_format(open_media_input(location, interrupt, limits))
{
    open_streams();
    m_packet = make_packet();
    m_duration_ms = container_time_ms(m_format->duration);
}

MediaFile::~MediaFile() = default;

void MediaFile::open_streams()
{
    int video = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int audio = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    int64_t start_ms = container_time_ms(m_format->start_time);
    if (video < 0 && audio < 0)
        throw base::Error(base::path_for_message(m_file) + " holds neither picture nor sound");
    if (video >= 0) {
        m_video = std::make_unique<StreamDecoder>(*m_format->streams[video], start_ms, m_file);
        m_pictures = std::make_unique<PictureConverter>();
    }
    if (audio >= 0) {
        m_audio = std::make_unique<StreamDecoder>(*m_format->streams[audio], start_ms, m_file);
        m_sound = std::make_unique<SoundConverter>(m_audio->context());
    }
}

const AudioFormat& MediaFile::audio_format() const
{
    return m_sound->format();
}

bool MediaFile::decode_next(std::vector<VideoFrame>& pictures, std::vector<AudioChunk>& sound)
{
    if (m_ended)
        return false;
    try {
        return read_and_decode(pictures, sound);
    } catch (const std::bad_alloc&) {
        m_error_text = "out of memory decoding the media";
    } catch (const base::Error& error) {
        m_error_text = error.utf8();
    }
    m_ended = true;
    return false;
}

bool MediaFile::read_and_decode(std::vector<VideoFrame>& pictures, std::vector<AudioChunk>& sound)
{
    for (;;) {
        int read = av_read_frame(m_format.get(), m_packet.get());
        if (read == AVERROR_EOF) {
            drain(pictures, sound);
            if (m_decoded_until_ms + k_missing_tail_ms < m_duration_ms)
                m_error_text = "the media breaks off at " + std::to_string(m_decoded_until_ms / 1000) + " s of its "
                    + std::to_string(m_duration_ms / 1000) + " s";
            return false;
        }
        if (read < 0) {
            m_error_text = read_error_text(read);
            return drain(pictures, sound);
        }
        bool ours = (m_video && m_packet->stream_index == m_video->stream_index())
            || (m_audio && m_packet->stream_index == m_audio->stream_index());
        bool good = !ours || decode_packet(m_packet.get(), pictures, sound);
        av_packet_unref(m_packet.get());
        m_bad_packets = good ? 0 : m_bad_packets + 1;
        if (m_bad_packets >= k_max_bad_packets) {
            m_error_text = "the media's data is damaged here";
            return drain(pictures, sound);
        }
        if (ours)
            return true;
    }
}

std::string MediaFile::read_error_text(int error) const
{
    if (m_interrupt.cancelled_for_good())
        return "the media was closed";
    if (m_interrupt.expired())
        return "the media breaks off: no data came in time";
    return "the media breaks off: " + media_error_text(error);
}

bool MediaFile::decode_packet(const AVPacket* packet, std::vector<VideoFrame>& pictures,
                              std::vector<AudioChunk>& sound)
{
    if (m_video && (!packet || packet->stream_index == m_video->stream_index())) {
        bool good = m_video->decode(packet, [&](const AVFrame& frame) {
            pictures.push_back(m_pictures->convert(frame, m_video->time_ms(frame)));
            m_decoded_until_ms = std::max(m_decoded_until_ms, pictures.back().time_ms);
        });
        if (!good)
            return false;
    }
    if (m_audio && (!packet || packet->stream_index == m_audio->stream_index()))
        return m_audio->decode(packet, [&](const AVFrame& frame) {
            sound.push_back(m_sound->convert(frame, m_audio->time_ms(frame)));
            m_decoded_until_ms = std::max(m_decoded_until_ms, sound.back().time_ms);
        });
    return true;
}

// The end of the file, or of its good part: the frames the decoders still hold come out.
bool MediaFile::drain(std::vector<VideoFrame>& pictures, std::vector<AudioChunk>& sound)
{
    m_ended = true;
    decode_packet(nullptr, pictures, sound);
    return false;
}

void MediaFile::seek(int64_t ms)
{
    int64_t target = av_rescale(std::max<int64_t>(ms, 0), AV_TIME_BASE, 1000);
    // A read that was cut short (the seek itself may have cancelled it) leaves its error on the
    // connection; the seek starts a new read.
    if (m_format->pb) {
        m_format->pb->error = 0;
        m_format->pb->eof_reached = 0;
    }
    if (int error = avformat_seek_file(m_format.get(), -1, INT64_MIN, target, target, 0); error < 0)
        throw_media_error("cannot seek in", m_file, error);
    if (m_video)
        m_video->flush();
    if (m_audio)
        m_audio->flush();
    m_ended = false;
    m_bad_packets = 0;
    m_error_text.clear();
    m_decoded_until_ms = ms;
}

}
