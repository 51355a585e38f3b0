#pragma once

// Owners of the FFmpeg objects the player, the decoders and the recording writers allocate, so that
// a constructor that throws halfway (a codec that refuses, a stream the fuzzer made up) frees what
// it had already made. The make_ functions throw std::bad_alloc when FFmpeg has no memory: the
// callers that open or record turn that into their "out of memory" status.

#include <memory>

struct AVAudioFifo;
struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace tuvi::mediaplayer {

struct FfmpegFree {
    void operator()(AVCodecContext* context) const;
    void operator()(AVFrame* frame) const;
    void operator()(AVPacket* packet) const;
    void operator()(SwrContext* resampler) const;
    void operator()(AVAudioFifo* fifo) const;
};

using CodecContextPointer = std::unique_ptr<AVCodecContext, FfmpegFree>;
using FramePointer = std::unique_ptr<AVFrame, FfmpegFree>;
using PacketPointer = std::unique_ptr<AVPacket, FfmpegFree>;
using ResamplerPointer = std::unique_ptr<SwrContext, FfmpegFree>;
using SampleFifoPointer = std::unique_ptr<AVAudioFifo, FfmpegFree>;

CodecContextPointer make_codec_context(const AVCodec& codec);
FramePointer make_frame();
PacketPointer make_packet();

// An input opened by avformat_open_input, closed with it.
struct FormatContextCloser {
    void operator()(AVFormatContext* context) const;
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatContextCloser>;

}
