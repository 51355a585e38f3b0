/*
 * Keeps pictures and sound in two FIFO deques, with running totals of picture bytes and sound
 * milliseconds. add(), the take functions and clear() keep those totals in step, so full() and
 * buffered() answer without walking the queues. A source adds batches and marks the end, and
 * playback takes items by media time.
 */
#include "TuviMediaPlayer/decoded_queue.h"

#include <algorithm>

namespace tuvi::mediaplayer {

void DecodedQueue::add(std::vector<VideoFrame>&& pictures, std::vector<AudioChunk>&& sound)
{
    for (VideoFrame& picture : pictures) {
        m_picture_bytes += picture.rgb.size();
        m_pictures.push_back(std::move(picture));
    }
    for (AudioChunk& chunk : sound) {
        m_sound_ms += chunk_ms(chunk);
        m_sound.push_back(std::move(chunk));
    }
}

void DecodedQueue::end(std::string text)
{
    m_ended = true;
    m_end_text = std::move(text);
}

void DecodedQueue::clear()
{
    m_pictures.clear();
    m_sound.clear();
    m_picture_bytes = 0;
    m_sound_ms = 0;
    m_ended = false;
    m_end_text.clear();
}

// The queue is full as soon as any one of the three totals reaches its limit, so decoding stops on
// whichever resource runs out first.
bool DecodedQueue::full() const
{
    return m_pictures.size() >= m_limits.pictures || m_picture_bytes >= m_limits.picture_bytes
        || m_sound_ms >= m_limits.sound_ms;
}

Buffered DecodedQueue::buffered() const
{
    Buffered buffered;
    if (!m_pictures.empty())
        buffered.last_picture_ms = m_pictures.back().time_ms;
    if (!m_sound.empty())
        buffered.sound_until_ms = m_sound.back().time_ms + chunk_ms(m_sound.back());
    // decoded_until_ms stays -1 only when both queues are empty, because the max of -1 and any
    // real time is that time.
    buffered.decoded_until_ms = std::max(buffered.last_picture_ms, buffered.sound_until_ms);
    buffered.full = full();
    buffered.ended = m_ended;
    buffered.end_text = m_end_text;
    return buffered;
}

std::optional<VideoFrame> DecodedQueue::take_picture_due(int64_t ms)
{
    std::optional<VideoFrame> due;
    // Pops every picture due at or before ms and keeps only the latest, so a late clock skips
    // pictures instead of showing a burst. For example, with pictures at 0, 40 and 80 and ms 90,
    // the one at 80 is returned and two are dropped.
    while (!m_pictures.empty() && m_pictures.front().time_ms <= ms) {
        m_picture_bytes -= m_pictures.front().rgb.size();
        due = std::move(m_pictures.front());
        m_pictures.pop_front();
    }
    return due;
}

std::vector<AudioChunk> DecodedQueue::take_sound_before(int64_t ms)
{
    std::vector<AudioChunk> taken;
    // The test is strictly less than, so a chunk starting exactly at ms waits for the next call.
    while (!m_sound.empty() && m_sound.front().time_ms < ms) {
        m_sound_ms -= chunk_ms(m_sound.front());
        taken.push_back(std::move(m_sound.front()));
        m_sound.pop_front();
    }
    return taken;
}

int64_t DecodedQueue::chunk_ms(const AudioChunk& chunk) const
{
    // Without a sound format a chunk counts as 0 ms, so sound added before set_sound_format never
    // fills the queue by time.
    if (m_format.channels <= 0 || m_format.sample_rate <= 0)
        return 0;
    auto frames = static_cast<int64_t>(chunk.samples.size()) / m_format.channels;
    // Integer division truncates. For example, 4410 stereo samples at 44100 Hz are 2205 frames,
    // and 2205 * 1000 / 44100 = 50 ms.
    return frames * 1000 / m_format.sample_rate;
}

}
