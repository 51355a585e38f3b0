/*
 * Cuts a span of a media file's sound into an MP3 stream. write_sound_segment seeks to the start
 * and reads packets of the best audio stream. It decodes them and passes only the samples inside
 * the span to Mp3Encoder. Mp3Encoder resamples them to the encoder's format and gathers them in a
 * FIFO. It encodes whole encoder frames and writes each packet through the muxer. The order is the
 * constructor, then add as often as needed, then finish once. finish flushes the resampler, the
 * FIFO and the encoder.
 */
#include "TuviMediaPlayer/ffmpeg_error.h"
#include "TuviMediaPlayer/media_input.h"
#include "TuviMediaPlayer/segment_muxer.h"
#include "TuviMediaPlayer/segment_writers.h"
#include "TuviMediaPlayer/stream_decoder.h"
#include "platform/base/error.h"
#include "platform/base/file_bytes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <memory>

namespace tuvi::mediaplayer {

namespace {

// A lecture's speech and music stay clear at this rate, about a megabyte a minute.
constexpr int64_t k_mp3_bit_rate = 128000;
// The rate taken when the encoder cannot keep the source's own.
constexpr int k_fallback_sample_rate = 44100;
// MP3 holds one or two channels: more are mixed down to two.
constexpr int k_max_channels = 2;

// Whether the end-terminated list holds the value. A null list means the codec states no limit, so
// the loop never runs and !values makes any value count as listed. A non-null list that reaches
// `end` without a match gives false.
template<typename T>
bool lists(const T* values, T value, T end)
{
    for (; values && *values != end; ++values) {
        if (*values == value)
            return true;
    }
    return !values;
}

// Decoded sound in, MP3 packets out: converts it to what the encoder takes, gathers it into the
// encoder's frames and hands every packet to the muxer.
class Mp3Encoder {
public:
    Mp3Encoder(AVCodecContext& decoder, SegmentMuxer& muxer)
        : m_muxer(muxer)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
        if (!codec)
            throw base::Error("this system's FFmpeg has no MP3 encoder: install one built with libmp3lame");
        m_encoder = make_codec_context(*codec);
        m_frame = make_frame();
        m_packet = make_packet();
        const AVSampleFormat wanted = AV_SAMPLE_FMT_S16P;
        // Planar 16-bit is preferred; otherwise the encoder's first listed format is used.
        m_encoder->sample_fmt = lists(codec->sample_fmts, wanted, AV_SAMPLE_FMT_NONE) ? wanted : codec->sample_fmts[0];
        // Keeps the source's rate when the encoder lists it, so only layout and format are
        // converted; a source rate absent from the list becomes 44100 and is resampled.
        m_encoder->sample_rate = lists(codec->supported_samplerates, decoder.sample_rate, 0) ? decoder.sample_rate
                                                                                              : k_fallback_sample_rate;
        // A mono source stays mono; a six-channel source gets the default stereo layout, and the
        // resampler mixes it down.
        av_channel_layout_default(&m_encoder->ch_layout, std::min(decoder.ch_layout.nb_channels, k_max_channels));
        m_encoder->bit_rate = k_mp3_bit_rate;
        // One tick per sample, so a frame's pts is simply the count of samples sent before it
        // (m_samples_out).
        m_encoder->time_base = { 1, m_encoder->sample_rate };
        if (int error = avcodec_open2(m_encoder.get(), codec, nullptr); error < 0)
            throw_media_error("cannot open the MP3 encoder", error);
        SwrContext* resampler = nullptr;
        int made = swr_alloc_set_opts2(&resampler, &m_encoder->ch_layout, m_encoder->sample_fmt,
            m_encoder->sample_rate, &decoder.ch_layout, decoder.sample_fmt, decoder.sample_rate, 0, nullptr);
        // The context is handed to m_resampler before the result is checked, so it is freed even
        // when setup failed.
        m_resampler.reset(resampler);
        if (made < 0)
            throw_media_error("cannot convert the sound for MP3", made);
        if (int error = swr_init(m_resampler.get()); error < 0)
            throw_media_error("cannot convert the sound for MP3", error);
        // The FIFO starts with room for one encoder frame; av_audio_fifo_write grows it when more
        // is written.
        m_fifo.reset(av_audio_fifo_alloc(m_encoder->sample_fmt, m_encoder->ch_layout.nb_channels, m_encoder->frame_size));
        if (!m_fifo)
            throw std::bad_alloc();
        AVStream& stream = m_muxer.add_stream();
        // The parameters are copied after avcodec_open2, so they carry what opening set, such as
        // frame_size.
        avcodec_parameters_from_context(stream.codecpar, m_encoder.get());
        stream.time_base = m_encoder->time_base;
    }

    // `count` samples of the frame from sample `offset` on.
    void add(const AVFrame& frame, int offset, int count)
    {
        auto format = static_cast<AVSampleFormat>(frame.format);
        const int planes = av_sample_fmt_is_planar(format) ? frame.ch_layout.nb_channels : 1;
        // For a planar format each plane is one channel, so a step is one sample's bytes. For a
        // packed format every channel interleaves in plane 0, so a step is bytes times channels.
        // For example, packed 16-bit stereo has a step of 4, and offset 100 moves 400 bytes.
        const int step = av_get_bytes_per_sample(format) * (planes == 1 ? frame.ch_layout.nb_channels : 1);
        const uint8_t* in[AV_NUM_DATA_POINTERS] = {};
        for (int plane = 0; plane < planes && plane < AV_NUM_DATA_POINTERS; ++plane)
            in[plane] = frame.extended_data[plane] + static_cast<ptrdiff_t>(offset) * step;
        convert(in, count);
    }

    // The rest the converter and the encoder hold.
    void finish()
    {
        // A null input with count 0 makes the resampler emit the samples it still buffers.
        convert(nullptr, 0);
        encode_whole_frames();
        // The remainder, shorter than one frame, goes out as the last frame.
        if (int left = av_audio_fifo_size(m_fifo.get()); left > 0)
            encode_frame(left);
        // A null frame starts the encoder draining; send then writes its remaining packets until
        // AVERROR_EOF.
        send(nullptr);
    }

private:
    void convert(const uint8_t** in, int count)
    {
        // The upper bound of output for `count` inputs plus what the resampler holds. At zero
        // nothing is produced, so no buffer is allocated.
        const int room = swr_get_out_samples(m_resampler.get(), count);
        if (room <= 0)
            return;
        m_frame->nb_samples = room;
        m_frame->format = m_encoder->sample_fmt;
        av_channel_layout_copy(&m_frame->ch_layout, &m_encoder->ch_layout);
        // The buffer is allocated anew on each call and released by av_frame_unref below, because
        // encode_frame reuses the same m_frame.
        if (int error = av_frame_get_buffer(m_frame.get(), 0); error < 0)
            throw_media_error("cannot convert the sound for MP3", error);
        int converted = swr_convert(m_resampler.get(), m_frame->extended_data, room, in, count);
        if (converted < 0)
            throw_media_error("cannot convert the sound for MP3", converted);
        // Only the samples actually converted go into the FIFO, which may be fewer than `room`.
        if (converted > 0 && av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(m_frame->extended_data), converted) < converted)
            throw base::Error("out of memory recording the sound");
        av_frame_unref(m_frame.get());
        // Encoding each full frame at once keeps the FIFO below one frame between calls.
        encode_whole_frames();
    }

    void encode_whole_frames()
    {
        while (av_audio_fifo_size(m_fifo.get()) >= m_encoder->frame_size)
            encode_frame(m_encoder->frame_size);
    }

    // The encoder takes a shorter last frame only when it says so; else the last one is filled
    // with silence, which adds less than one frame (26 ms at 44.1 kHz).
    void encode_frame(int samples)
    {
        const bool short_allowed = m_encoder->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
        m_frame->nb_samples = short_allowed ? samples : m_encoder->frame_size;
        m_frame->format = m_encoder->sample_fmt;
        av_channel_layout_copy(&m_frame->ch_layout, &m_encoder->ch_layout);
        if (int error = av_frame_get_buffer(m_frame.get(), 0); error < 0)
            throw_media_error("cannot encode the sound", error);
        // The frame is filled with silence first and the FIFO's samples are read over it, so a
        // padded last frame ends in silence. For example, with 300 samples left and a frame size
        // of 1152, 852 samples are silent.
        av_samples_set_silence(m_frame->extended_data, 0, m_frame->nb_samples, m_frame->ch_layout.nb_channels,
            m_encoder->sample_fmt);
        av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(m_frame->extended_data), samples);
        m_frame->pts = m_samples_out;
        // Padding counts too, so the next pts follows the frame as encoded.
        m_samples_out += m_frame->nb_samples;
        send(m_frame.get());
        av_frame_unref(m_frame.get());
    }

    void send(const AVFrame* frame)
    {
        if (int error = avcodec_send_frame(m_encoder.get(), frame); error < 0)
            throw_media_error("cannot encode the sound", error);
        for (;;) {
            int received = avcodec_receive_packet(m_encoder.get(), m_packet.get());
            // EAGAIN means the encoder wants more input, and EOF means it is fully drained after a
            // null frame; either ends this round.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            if (received < 0)
                throw_media_error("cannot encode the sound", received);
            m_packet->stream_index = 0;
            // Rescales from the encoder's time base to the output stream's, in case the two
            // differ.
            av_packet_rescale_ts(m_packet.get(), m_encoder->time_base, m_muxer.stream(0).time_base);
            m_muxer.write(*m_packet);
        }
    }

    SegmentMuxer& m_muxer;
    CodecContextPointer m_encoder;
    ResamplerPointer m_resampler;
    SampleFifoPointer m_fifo;
    FramePointer m_frame;
    PacketPointer m_packet;
    int64_t m_samples_out { 0 };
};

}

void write_sound_segment(AVFormatContext& input, InterruptDeadline& interrupt, const std::filesystem::path& media,
    Segment segment,
    AVIOContext& output, const std::atomic<bool>& cancelled)
{
    const int index = av_find_best_stream(&input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        throw base::Error(base::path_for_message(media) + " has no sound to record");
    AVStream& stream = *input.streams[index];
    StreamDecoder decoder(stream, container_time_ms(input.start_time), media);
    SegmentMuxer muxer("mp3", output);
    // The encoder adds its stream in its constructor, so it must exist before muxer.begin.
    Mp3Encoder encoder(decoder.context(), muxer);
    muxer.begin();

    const int rate = decoder.context().sample_rate;
    const int64_t first = av_rescale(segment.start_ms, rate, 1000);
    // The span in source samples; for example, a start of 1500 ms at 48000 Hz gives sample 72000.
    const int64_t end = av_rescale(segment.stop_ms, rate, 1000);
    const int64_t stream_start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    int64_t next_sample = first;
    bool done = false;
    // Where a decoded frame begins, in samples of the source from the start of the stream.
    auto cut = [&](const AVFrame& frame) {
        if (frame.best_effort_timestamp != AV_NOPTS_VALUE)
            next_sample = av_rescale_q(frame.best_effort_timestamp - stream_start, stream.time_base, { 1, rate });
        const int64_t at = next_sample;
        next_sample += frame.nb_samples;
        // The first frame that starts at or past the end stops the reading loop.
        if (at >= end) {
            done = true;
            return;
        }
        const int64_t from = std::max(at, first);
        // Clips the frame to [first, end). With first at 72000 and 1152 samples, a frame at 70000
        // gives nothing, and a frame at 71500 gives offset 500 and count 652.
        const int64_t to = std::min(at + frame.nb_samples, end);
        if (to > from)
            encoder.add(frame, static_cast<int>(from - at), static_cast<int>(to - from));
    };

    const int64_t target = av_rescale(segment.start_ms, AV_TIME_BASE, 1000);
    if (segment.start_ms > 0) {
        // Seeks over all streams (index -1) in AV_TIME_BASE units to the latest point at or before
        // the start. At start 0 reading simply begins at the file's start.
        if (int error = avformat_seek_file(&input, -1, INT64_MIN, target, target, 0); error < 0)
            throw_media_error("cannot seek in", media, error);
    }
    PacketPointer packet = make_packet();
    bool more = true;
    while (!done && (more = read_segment_packet(input, interrupt, *packet, media, cancelled))) {
        // Packets of other streams count as good and are dropped without decoding.
        bool good = packet->stream_index != index || decoder.decode(packet.get(), cut);
        av_packet_unref(packet.get());
        if (!good)
            throw base::Error("the sound of " + base::path_for_message(media) + " is damaged");
    }
    // The decoder's buffered frames are drained into `cut` only when the input ran out, not when
    // the span ended early.
    if (!more)
        decoder.decode(nullptr, cut);
    // The encoder's last packets are written before the muxer finishes.
    encoder.finish();
    muxer.finish();
}

}
