/*
 * Gives each FFmpeg allocation an owner whose deleter calls the matching FFmpeg free function. A
 * null from an allocator is turned into std::bad_alloc.
 */
#include "TuviMediaPlayer/ffmpeg_pointers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <new>

namespace tuvi::mediaplayer {

namespace {

template<typename T>
std::unique_ptr<T, FfmpegFree> owned(T* made)
{
    // FFmpeg allocators report lack of memory with null, so every pointer a make_ function returns
    // is non-null.
    if (!made)
        throw std::bad_alloc();
    return std::unique_ptr<T, FfmpegFree>(made);
}

}

void FfmpegFree::operator()(AVCodecContext* context) const
{
    // These free functions take the pointer's address and null it; the deleter hands over its own
    // copy, which is then discarded.
    avcodec_free_context(&context);
}

void FfmpegFree::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

void FfmpegFree::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

void FfmpegFree::operator()(SwrContext* resampler) const
{
    swr_free(&resampler);
}

void FfmpegFree::operator()(AVAudioFifo* fifo) const
{
    // av_audio_fifo_free takes the pointer itself, unlike the others.
    av_audio_fifo_free(fifo);
}

void FormatContextCloser::operator()(AVFormatContext* context) const
{
    // Input contexts are closed with avformat_close_input, which closes the input as well as
    // freeing the context.
    avformat_close_input(&context);
}

CodecContextPointer make_codec_context(const AVCodec& codec)
{
    return owned(avcodec_alloc_context3(&codec));
}

FramePointer make_frame()
{
    return owned(av_frame_alloc());
}

PacketPointer make_packet()
{
    return owned(av_packet_alloc());
}

}
