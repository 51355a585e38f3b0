/*
 * Reads the lecture's packets for a segment writer, and wraps an FFmpeg output context that writes
 * into an I/O the caller owns. A writer makes the muxer over a SegmentOutput's I/O and adds and
 * fills its streams. It then calls begin(), writes packets and calls finish(), in that order. The
 * I/O must outlive the muxer.
 */
#include "TuviMediaPlayer/segment_muxer.h"

#include "TuviMediaPlayer/ffmpeg_error.h"
#include "TuviMediaPlayer/interrupt_deadline.h"
#include "TuviMediaPlayer/media_input.h"
#include "TuviMediaPlayer/segment_writers.h"
#include "platform/base/error.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace tuvi::mediaplayer {

bool read_segment_packet(AVFormatContext& input, InterruptDeadline& interrupt, AVPacket& packet,
    const std::filesystem::path& media, const std::atomic<bool>& cancelled)
{
    // Checked before each read, so a cancel takes effect within one packet or one stall limit.
    if (cancelled)
        throw SegmentCancelled {};
    // Rearmed for every read, so the stall limit bounds each read alone, not the whole segment.
    interrupt.arm(InputLimits {}.stall);
    int read = av_read_frame(&input, &packet);
    if (read == AVERROR_EOF)
        return false;
    if (read < 0)
        throw_media_error("cannot read", media, read);
    return true;
}

SegmentMuxer::SegmentMuxer(const char* format_name, AVIOContext& io)
{
    if (int error = avformat_alloc_output_context2(&m_format, nullptr, format_name, nullptr); error < 0)
        throw_media_error(std::string("cannot make an ") + format_name + " file", error);
    // The context writes through the caller's I/O, and the flag below marks that I/O as the
    // caller's to free.
    m_format->pb = &io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
}

SegmentMuxer::~SegmentMuxer()
{
    avformat_free_context(m_format);
}

AVStream& SegmentMuxer::add_stream()
{
    AVStream* stream = avformat_new_stream(m_format, nullptr);
    if (!stream)
        throw base::Error("out of memory making a recording");
    return *stream;
}

AVStream& SegmentMuxer::stream(int index)
{
    return *m_format->streams[index];
}

void SegmentMuxer::begin()
{
    if (int error = avformat_write_header(m_format, nullptr); error < 0)
        throw_media_error("cannot begin the recording", error);
}

void SegmentMuxer::write(AVPacket& packet)
{
    if (int error = av_interleaved_write_frame(m_format, &packet); error < 0)
        throw_media_error("cannot write the recording", error);
}

void SegmentMuxer::finish()
{
    if (int error = av_write_trailer(m_format); error < 0)
        throw_media_error("cannot finish the recording", error);
}

}
