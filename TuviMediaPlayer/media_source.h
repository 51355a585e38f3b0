#pragma once

// The seam between playback and decoding: playback (UI thread) asks a media source for what it
// has decoded ahead and tells it where to go; the source does the slow work elsewhere and never
// makes the UI thread wait, except in wait_for(), which waits only as long as asked. The player's
// source is DecodingSource (FFmpeg on a decoding thread); tests may play their own.
//
// Every member is called on the UI thread that made the source.

#include "TuviMediaPlayer/decoded_queue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tuvi::mediaplayer {

struct MediaInfo {
    // Milliseconds; 0 when the media does not say (a live stream).
    int64_t duration_ms { 0 };
    bool has_video { false };
    std::optional<AudioFormat> audio;
};

class MediaSource {
public:
    enum class Phase { Opening, Open, Failed };

    virtual ~MediaSource() = default;

    virtual Phase phase() const = 0;
    // Valid once Open.
    virtual const MediaInfo& info() const = 0;
    // Why it failed, once Failed.
    virtual std::string failure_text() const = 0;

    // Drops what was decoded, cancels a read in flight, and decodes on from the key frame at or
    // before the time.
    virtual void seek(int64_t ms) = 0;

    virtual Buffered buffered() const = 0;
    virtual std::optional<VideoFrame> take_picture_due(int64_t ms) = 0;
    virtual std::vector<AudioChunk> take_sound_before(int64_t ms) = 0;

    // Waits up to wait_ms real milliseconds until `settled` holds, asking it again whenever the
    // phase or the queue changes. Returns its last answer.
    virtual bool wait_for(const std::function<bool()>& settled, int64_t wait_ms) = 0;
};

}
