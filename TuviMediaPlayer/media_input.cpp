#include "TuviMediaPlayer/media_input.h"

#include "TuviMediaPlayer/ffmpeg_error.h"
#include "TuviMediaPlayer/interrupt_deadline.h"
#include "platform/base/error.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

#include <string>
#include <vector>

namespace tuvi::mediaplayer {

namespace {

// What a lecture is read through. tcp and tls are what http and https are made of: FFmpeg checks
// every nested protocol against this list, and a top-level name was checked by locate_media.
constexpr const char* k_protocols = "file,http,https,tcp,tls,crypto";
// A lecture from a server reads nothing local: a playlist it serves cannot name a segment in the
// learner's files.
constexpr const char* k_remote_protocols = "http,https,tcp,tls,crypto";

// FFmpeg's own console lines would interleave with the host's output; its errors reach the user
// through the player's statuses instead.
void quiet_ffmpeg()
{
    static bool done = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)done;
}

struct Dictionary {
    ~Dictionary() { av_dict_free(&entries); }
    void set(const char* key, const std::string& value) { av_dict_set(&entries, key, value.c_str(), 0); }
    AVDictionary* entries { nullptr };
};

int64_t microseconds(std::chrono::milliseconds ms)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(ms).count();
}

void check_picture_sizes(const AVFormatContext& context, const MediaLocation& location)
{
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVCodecParameters& stream = *context.streams[i]->codecpar;
        if (stream.codec_type == AVMEDIA_TYPE_VIDEO && int64_t(stream.width) * stream.height > k_max_pixels)
            throw base::Error("the pictures of " + media_name_for_message(location) + " are " + std::to_string(stream.width)
                              + " x " + std::to_string(stream.height) + " pixels, more than the "
                              + std::to_string(k_max_pixels) + " the player shows");
    }
}

[[noreturn]] void throw_open_error(const std::string& action, const MediaLocation& location, const InterruptDeadline& interrupt,
                                   int error)
{
    if (interrupt.expired())
        throw base::Error(action + " " + media_name_for_message(location) + ": no answer in time");
    throw base::Error(action + " " + media_name_for_message(location) + ": " + media_error_text(error));
}

}

int64_t container_time_ms(int64_t av_time)
{
    return av_time == AV_NOPTS_VALUE ? 0 : av_rescale(av_time, 1000, AV_TIME_BASE);
}

std::string media_name_for_message(const MediaLocation& location)
{
    std::string_view url = location.url;
    if (!location.remote && url.rfind("file:", 0) == 0)
        url.remove_prefix(5);
    return std::string(url);
}

FormatContext open_media_input(const MediaLocation& location, InterruptDeadline& interrupt, const InputLimits& limits)
{
    quiet_ffmpeg();
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        throw base::Error("out of memory opening " + media_name_for_message(location));
    raw->interrupt_callback = interrupt.callback();
    Dictionary options;
    options.set("protocol_whitelist", location.remote ? k_remote_protocols : k_protocols);
    if (location.remote) {
        options.set("reconnect", "1");
        options.set("reconnect_delay_max", std::to_string(std::max<int64_t>(1, limits.stall.count() / 1000)));
        options.set("rw_timeout", std::to_string(microseconds(limits.reconnect_after)));
    }
    interrupt.arm(limits.open);
    int opened = avformat_open_input(&raw, location.url.c_str(), nullptr, &options.entries);
    if (opened < 0)
        throw_open_error("cannot open", location, interrupt, opened);
    FormatContext context(raw);
    check_picture_sizes(*context, location);
    // The decoders that probe the streams refuse pictures over the limit too, so that a stream
    // whose header says nothing of its size cannot slip past the check above.
    std::vector<Dictionary> stream_options(context->nb_streams);
    std::vector<AVDictionary*> stream_entries;
    for (Dictionary& stream : stream_options) {
        stream.set("max_pixels", std::to_string(k_max_pixels));
        stream_entries.push_back(stream.entries);
    }
    int found = avformat_find_stream_info(context.get(), stream_entries.data());
    for (size_t i = 0; i < stream_options.size(); ++i)
        stream_options[i].entries = stream_entries[i];
    if (found < 0)
        throw_open_error("cannot read the streams of", location, interrupt, found);
    check_picture_sizes(*context, location);
    return context;
}

}
