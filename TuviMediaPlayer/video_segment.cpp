#include "TuviMediaPlayer/ffmpeg_error.h"
#include "TuviMediaPlayer/segment_muxer.h"
#include "TuviMediaPlayer/segment_writers.h"
#include "platform/base/error.h"
#include "platform/base/file_bytes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>
#include <optional>
#include <vector>

namespace tuvi::mediaplayer {

namespace {

// One input stream that goes into the file.
struct CopiedStream {
    int input { -1 };
    int output { -1 };
    bool finished { false };
};

int64_t stream_start(const AVStream& stream)
{
    return stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
}

// The packet's media time in microseconds from the start of its stream: its presentation time,
// else its decoding time; nullopt when it has neither.
std::optional<int64_t> media_time_us(const AVPacket& packet, const AVStream& stream)
{
    int64_t ticks = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (ticks == AV_NOPTS_VALUE)
        return std::nullopt;
    return av_rescale_q(ticks - stream_start(stream), stream.time_base, AV_TIME_BASE_Q);
}

}

void copy_video_segment(AVFormatContext& input, InterruptDeadline& interrupt, const std::filesystem::path& media,
    Segment segment,
    AVIOContext& output, const std::atomic<bool>& cancelled)
{
    const int video = av_find_best_stream(&input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(&input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    SegmentMuxer muxer("mp4", output);
    std::vector<CopiedStream> copied;
    for (int index : { video, audio }) {
        if (index < 0)
            continue;
        AVStream& out = muxer.add_stream();
        if (int error = avcodec_parameters_copy(out.codecpar, input.streams[index]->codecpar); error < 0)
            throw_media_error("cannot copy the streams of", media, error);
        out.codecpar->codec_tag = 0;
        out.time_base = input.streams[index]->time_base;
        copied.push_back({ index, out.index });
    }
    if (copied.empty())
        throw base::Error(base::path_for_message(media) + " has neither picture nor sound to record");
    muxer.begin();

    // The file begins at the key frame at or before the start: the pictures before the start that
    // it takes with it are what the first picture needs to be whole.
    const int lead = copied.front().input;
    const AVStream& lead_stream = *input.streams[lead];
    const int64_t target = av_rescale_q(segment.start_ms, { 1, 1000 }, lead_stream.time_base) + stream_start(lead_stream);
    if (int error = av_seek_frame(&input, lead, target, AVSEEK_FLAG_BACKWARD); error < 0)
        throw_media_error("cannot seek in", media, error);

    const int64_t stop_us = segment.stop_ms * 1000;
    const int64_t start_us = segment.start_ms * 1000;
    // The media time that becomes the file's time 0: the key frame's.
    std::optional<int64_t> origin_us;
    PacketPointer packet = make_packet();
    auto unfinished = [&] {
        for (const CopiedStream& stream : copied) {
            if (!stream.finished)
                return true;
        }
        return false;
    };
    while (unfinished() && read_segment_packet(input, interrupt, *packet, media, cancelled)) {
        CopiedStream* stream = nullptr;
        for (CopiedStream& candidate : copied) {
            if (candidate.input == packet->stream_index)
                stream = &candidate;
        }
        const AVStream& in = *input.streams[packet->stream_index];
        std::optional<int64_t> time_us = stream ? media_time_us(*packet, in) : std::nullopt;
        bool keep = time_us && !stream->finished;
        if (keep && !origin_us) {
            // Only the lead stream's key frame opens the file (for sound alone: the first packet at
            // the start).
            const bool opens = packet->stream_index == lead
                && (lead == video ? (packet->flags & AV_PKT_FLAG_KEY) != 0 : *time_us + 1000 > start_us);
            if (opens)
                origin_us = *time_us;
            keep = opens;
        }
        if (keep && *time_us < *origin_us)
            keep = false;
        if (keep && *time_us >= stop_us) {
            stream->finished = true;
            keep = false;
        }
        if (!keep) {
            av_packet_unref(packet.get());
            continue;
        }
        const int64_t shift = av_rescale_q(*origin_us, AV_TIME_BASE_Q, in.time_base) + stream_start(in);
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts -= shift;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts -= shift;
        packet->stream_index = stream->output;
        packet->pos = -1;
        av_packet_rescale_ts(packet.get(), in.time_base, muxer.stream(stream->output).time_base);
        muxer.write(*packet);
    }
    muxer.finish();
}

}
