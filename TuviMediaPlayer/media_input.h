#pragma once

// The one way the player (and anything else that reads a lecture, such as a recorder) opens media:
// a located name (media_name.h) opened by FFmpeg with
// - only the protocols a lecture needs: file, http and https, and beneath them tcp, tls and what
//   HLS playlists use (crypto); no raw udp, no listening;
// - every blocking call bounded by the caller's InterruptDeadline, armed here for the open;
// - http reconnecting after a dropped connection from the byte reached (a range request);
// - pictures of at most k_max_pixels, refused before anything of that size is allocated.
// Runs on the calling thread (a decoding or recording thread, never the UI thread for a network
// name); the context it returns belongs to that thread.

#include "TuviMediaPlayer/ffmpeg_pointers.h"
#include "TuviMediaPlayer/media_name.h"

#include <chrono>
#include <cstdint>
#include <memory>

struct AVFormatContext;

namespace tuvi::mediaplayer {

class InterruptDeadline;

// The most pixels a picture of a lecture may have: the JPEG reader's limit (8192 x 8192), far
// above any lecture, so that a file claiming 16000 x 16000 cannot make the player allocate
// gigabytes.
inline constexpr int64_t k_max_pixels = int64_t(1) << 26;

struct InputLimits {
    // How long opening may take, connecting and reading the stream headers included.
    std::chrono::milliseconds open { 15000 };
    // How long one read may wait for the server before the player gives up on it. Shorter
    // silences are bridged: http reads that wait longer than `reconnect_after` reconnect from the
    // byte reached, and the player shows that it is buffering meanwhile.
    std::chrono::milliseconds stall { 30000 };
    std::chrono::milliseconds reconnect_after { 5000 };
};

// Opens and probes the media; the interrupt stays attached to the context for its later reads.
// Throws tuvi::base::Error naming the media and the reason (cut short by the deadline or a cancel
// included).
FormatContext open_media_input(const MediaLocation& location, InterruptDeadline& interrupt, const InputLimits& limits);

// The name as messages show it.
std::string media_name_for_message(const MediaLocation& location);

// A time of the container (AV_TIME_BASE units) in milliseconds; 0 where it states none.
int64_t container_time_ms(int64_t av_time);

}
