#pragma once

// One stream of a media file and its codec: packets in, decoded AVFrames out. The media file owns
// one per stream it plays; one thread at a time (the decoding thread).

#include "TuviMediaPlayer/ffmpeg_pointers.h"

#include <filesystem>
#include <functional>
#include <memory>

struct AVPacket;
struct AVStream;

namespace tuvi::mediaplayer {

class StreamDecoder {
public:
    // Times count from the stream's start, or from `media_start_ms` (the container's) when the
    // stream does not say (HLS). Throws tuvi::base::Error naming the file when the stream's codec
    // is missing or refuses.
    StreamDecoder(AVStream& stream, int64_t media_start_ms, const std::filesystem::path& file);
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    AVCodecContext& context() { return *m_context; }
    int stream_index() const { return m_stream_index; }
    // Media time of a frame of this stream, milliseconds from the start of the file.
    int64_t time_ms(const AVFrame& frame) const;

    // Decodes the packet (nullptr: drain at the end) and hands every frame it yields to the
    // receiver. Returns false when the codec finds the data broken.
    bool decode(const AVPacket* packet, const std::function<void(const AVFrame&)>& receiver);
    // Forgets buffered frames, after a seek.
    void flush();

private:
    CodecContextPointer m_context;
    FramePointer m_frame;
    int m_stream_index { -1 };
    int64_t m_start_ms { 0 };
    double m_ms_per_tick { 0 };
};

}
