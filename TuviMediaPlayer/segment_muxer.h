#pragma once

// What the sound and the video writer of a segment share: reading the lecture's packets, and an
// FFmpeg muxer writing the recording into a SegmentOutput's I/O (streams added, the header
// written, packets written interleaved by time, the trailer written). One recording worker thread.
// Failures throw tuvi::base::Error saying what could not be read or written.

#include "TuviMediaPlayer/ffmpeg_pointers.h"

#include <atomic>
#include <filesystem>
#include <memory>

struct AVFormatContext;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace tuvi::mediaplayer {

class InterruptDeadline;

// Reads the input's next packet into `packet`; false at the end of the media. Throws
// SegmentCancelled once `cancelled` is true, tuvi::base::Error naming `media` when the read fails
// or the server keeps it waiting past the player's stall limit.
bool read_segment_packet(AVFormatContext& input, InterruptDeadline& interrupt, AVPacket& packet, const std::filesystem::path& media,
    const std::atomic<bool>& cancelled);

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
