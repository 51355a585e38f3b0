#include "TuviMediaPlayer/segment_muxer.h"

#include "TuviMediaPlayer/ffmpeg_error.h"
#include "platform/base/error.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace tuvi::mediaplayer {

namespace {

[[noreturn]] void fail(const std::string& action, int av_error)
{
    throw base::Error(action + ": " + media_error_text(av_error));
}

}

SegmentMuxer::SegmentMuxer(const char* format_name, AVIOContext& io)
{
    if (int error = avformat_alloc_output_context2(&m_format, nullptr, format_name, nullptr); error < 0)
        fail(std::string("cannot make an ") + format_name + " file", error);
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
        fail("cannot begin the recording", error);
}

void SegmentMuxer::write(AVPacket& packet)
{
    if (int error = av_interleaved_write_frame(m_format, &packet); error < 0)
        fail("cannot write the recording", error);
}

void SegmentMuxer::finish()
{
    if (int error = av_write_trailer(m_format); error < 0)
        fail("cannot finish the recording", error);
}

}
