#pragma once

// The pictures and sound decoded ahead of the media clock, waiting to be shown and heard, bounded
// whatever the streams' lengths: pictures by count and by bytes, sound by milliseconds. A media
// source fills it (decoding_source.h from its decoding thread, under the source's lock; a test's
// source from the test) and stops decoding while full(); playback drains it on the UI thread
// through the source. Not locked itself.

#include "TuviMediaPlayer/decoded_media.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tuvi::mediaplayer {

struct QueueLimits {
    // Two seconds of a 25-picture lecture; more only delays a seek's first picture.
    size_t pictures { 50 };
    // 23 pictures of 1280 x 720, 10 of 1920 x 1080: a big picture fills the queue by bytes first.
    size_t picture_bytes { size_t(64) << 20 };
    // Sound ahead of the clock: enough to play on through a short silence of the server, while
    // a lecture's sound of 10 s takes under 2 MB.
    int64_t sound_ms { 10000 };
};

// What waits in the queue, as playback judges it.
struct Buffered {
    // The media time up to which pictures or sound are decoded, whichever reaches further;
    // -1 when the queue is empty.
    int64_t decoded_until_ms { -1 };
    // The time of the last picture waiting; -1 when none waits.
    int64_t last_picture_ms { -1 };
    // The end of the last sound waiting; -1 when none waits.
    int64_t sound_until_ms { -1 };
    // The source stops decoding until playback takes something.
    bool full { false };
    // The source has decoded all there is (or all it could: then end_text says why).
    bool ended { false };
    std::string end_text;
};

class DecodedQueue {
public:
    explicit DecodedQueue(QueueLimits limits = {})
        : m_limits(limits)
    {
    }

    // The sound's format, which gives the length of each chunk; set before any sound is added.
    void set_sound_format(const AudioFormat& format) { m_format = format; }

    void add(std::vector<VideoFrame>&& pictures, std::vector<AudioChunk>&& sound);
    // Nothing more will come until clear().
    void end(std::string text);
    void clear();

    bool full() const;
    bool ended() const { return m_ended; }
    Buffered buffered() const;

    // The last picture due at the time, with those before it dropped; nothing when none is due.
    std::optional<VideoFrame> take_picture_due(int64_t ms);
    // The sound that starts before the time, in order.
    std::vector<AudioChunk> take_sound_before(int64_t ms);

    // Milliseconds of sound in the chunk.
    int64_t chunk_ms(const AudioChunk& chunk) const;

private:
    QueueLimits m_limits;
    AudioFormat m_format;
    std::deque<VideoFrame> m_pictures;
    std::deque<AudioChunk> m_sound;
    size_t m_picture_bytes { 0 };
    int64_t m_sound_ms { 0 };
    bool m_ended { false };
    std::string m_end_text;
};

}
