#pragma once

// The two ways a segment of a lecture is recorded, each from a demuxer of its own (opened by
// open_media_input) into a muxer's I/O. Times are media milliseconds from the start of the
// lecture, as the player's position counts them; the segment is [start_ms, stop_ms).
//
// - write_sound_segment: the segment's sound decoded, cut to the sample, and encoded to MP3 by
//   libavcodec's MP3 encoder, at its own speed (whatever speed it was played at) and pitch.
// - copy_video_segment: the segment's video and sound copied into an MP4 as they are (no new
//   encoding), from the key frame at or before start_ms, so the file begins with a whole picture.
//
// Both run on a recording worker thread and look at `cancelled` between packets; a cancel throws
// SegmentCancelled. Other failures throw tuvi::base::Error saying what went wrong.

#include <atomic>
#include <cstdint>
#include <filesystem>

struct AVFormatContext;
struct AVIOContext;

namespace tuvi::mediaplayer {
class InterruptDeadline;
}

namespace tuvi::mediaplayer {

struct Segment {
    int64_t start_ms { 0 };
    int64_t stop_ms { 0 };
};

struct SegmentCancelled { };

// `media` names the input in messages; every read of `input` is bounded by `interrupt`.
void write_sound_segment(AVFormatContext& input, InterruptDeadline& interrupt, const std::filesystem::path& media,
    Segment segment,
    AVIOContext& output, const std::atomic<bool>& cancelled);

void copy_video_segment(AVFormatContext& input, InterruptDeadline& interrupt, const std::filesystem::path& media,
    Segment segment,
    AVIOContext& output, const std::atomic<bool>& cancelled);

}
