#pragma once

// An FFmpeg muxer writing a recorded segment into a SegmentOutput's I/O: streams are added, the
// header written, packets written interleaved by time, the trailer written. Shared by the sound and
// the video writer; one recording worker thread. Failures throw tuvi::base::Error saying what
// could not be written.

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace tuvi::mediaplayer {

class SegmentMuxer {
public:
    // format_name is FFmpeg's name of the container ("mp3", "mp4").
    SegmentMuxer(const char* format_name, AVIOContext& io);
    ~SegmentMuxer();
    SegmentMuxer(const SegmentMuxer&) = delete;
    SegmentMuxer& operator=(const SegmentMuxer&) = delete;

    // Before begin(): the caller fills in its codec parameters and time base.
    AVStream& add_stream();
    void begin();
    // The packet's times are in its stream's time base as begin() left it (the muxer may change
    // the time base the caller set); the packet is taken over (left blank).
    void write(AVPacket& packet);
    void finish();

    AVStream& stream(int index);

private:
    AVFormatContext* m_format { nullptr };
};

}
