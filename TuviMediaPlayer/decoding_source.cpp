/*
 * Opens and decodes the media on one worker thread and answers the UI thread from state shared
 * under a single mutex. The thread opens the MediaFile and publishes its info and phase. It then
 * loops: it waits for room, a seek or closing, and does one seek or decode step with the lock
 * released. It queues the result unless a seek came in meanwhile. Every change bumps m_changes and
 * notifies m_changed, which wakes the decoder and also ends a wait_for on the UI thread.
 */
#include "TuviMediaPlayer/decoding_source.h"

#include "TuviMediaPlayer/media_file.h"
#include "platform/base/error.h"

#include <chrono>
#include <utility>

namespace tuvi::mediaplayer {

DecodingSource::DecodingSource(MediaLocation location, InputLimits limits, QueueLimits queue_limits)
    : m_location(std::move(location))
    , m_limits(limits)
    , m_queue(queue_limits)
{
    // Started in the body, after every member the thread reads has been constructed.
    m_thread = std::thread([this] { run(); });
}

DecodingSource::~DecodingSource()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so the decoder's wait predicate sees it; cancelling makes a blocking
        // FFmpeg call return, so the join below does not wait on the network.
        m_closing = true;
        m_interrupt.cancel_all();
    }
    m_changed.notify_all();
    m_thread.join();
}

MediaSource::Phase DecodingSource::phase() const
{
    std::lock_guard lock(m_mutex);
    return m_phase;
}

const MediaInfo& DecodingSource::info() const
{
    return m_info;
}

std::string DecodingSource::failure_text() const
{
    std::lock_guard lock(m_mutex);
    return m_failure_text;
}

void DecodingSource::seek(int64_t ms)
{
    {
        std::lock_guard lock(m_mutex);
        m_seek_ms = ms;
        // The new generation makes the decoder drop the batch it is working on. The queue is
        // emptied at once so playback takes nothing from the old position, and the call in flight
        // is cancelled.
        ++m_generation;
        m_queue.clear();
        m_interrupt.cancel_current();
        ++m_changes;
    }
    m_changed.notify_all();
}

Buffered DecodingSource::buffered() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.buffered();
}

std::optional<VideoFrame> DecodingSource::take_picture_due(int64_t ms)
{
    std::optional<VideoFrame> picture;
    {
        std::lock_guard lock(m_mutex);
        picture = m_queue.take_picture_due(ms);
        // Only a take that removed something counts as a change, since only then can the decoder
        // have gained room.
        m_changes += picture ? 1 : 0;
    }
    if (picture)
        m_changed.notify_all();
    return picture;
}

std::vector<AudioChunk> DecodingSource::take_sound_before(int64_t ms)
{
    std::vector<AudioChunk> sound;
    {
        std::lock_guard lock(m_mutex);
        sound = m_queue.take_sound_before(ms);
        m_changes += sound.empty() ? 0 : 1;
    }
    if (!sound.empty())
        m_changed.notify_all();
    return sound;
}

bool DecodingSource::wait_for(const std::function<bool()>& settled, int64_t wait_ms)
{
    // One deadline covers the whole wait, so wake-ups for unrelated changes do not extend it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    std::unique_lock lock(m_mutex);
    // `settled` asks through the members above, which lock: it runs with the lock released, and a
    // change meanwhile is seen by its count.
    for (;;) {
        uint64_t seen = m_changes;
        lock.unlock();
        if (settled())
            return true;
        lock.lock();
        if (!m_changed.wait_until(lock, deadline, [&] { return m_changes != seen; })) {
            lock.unlock();
            // On timeout, settled is asked once more with the lock released, so a change that came
            // right at the deadline is still seen.
            return settled();
        }
    }
}

// Memory running out on this thread ends the media with a status, as a broken stream does; an
// exception escaping a thread would end the process.
void DecodingSource::run()
{
    std::unique_ptr<MediaFile> media = open();
    // A failed open has already been published by open(), so the thread simply ends.
    if (!media)
        return;
    try {
        decode(*media);
    } catch (const std::bad_alloc&) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.end("out of memory decoding the media");
            ++m_changes;
        }
        m_changed.notify_all();
    }
}

std::unique_ptr<MediaFile> DecodingSource::open()
{
    std::unique_ptr<MediaFile> media;
    std::string failure;
    try {
        media = std::make_unique<MediaFile>(m_location, m_interrupt, m_limits);
    } catch (const std::bad_alloc&) {
        failure = "out of memory opening " + media_name_for_message(m_location);
    } catch (const base::Error& error) {
        failure = error.utf8();
    }
    {
        std::lock_guard lock(m_mutex);
        if (media) {
            m_info.duration_ms = media->duration_ms();
            m_info.has_video = media->has_video();
            if (media->has_audio()) {
                m_info.audio = media->audio_format();
                // The queue measures chunks by this format, so it is set before the decoder adds
                // any sound.
                m_queue.set_sound_format(media->audio_format());
            }
            m_phase = Phase::Open;
        } else {
            // A failure while closing is reported as the media being closed, in place of the
            // cancelled call's own error.
            m_failure_text = m_closing ? "the media was closed" : failure;
            m_phase = Phase::Failed;
        }
        ++m_changes;
    }
    m_changed.notify_all();
    return media;
}

void DecodingSource::decode(MediaFile& media)
{
    std::vector<VideoFrame> pictures;
    std::vector<AudioChunk> sound;
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Wakes for closing, for a pending seek even when the queue is full or ended, or when the
        // queue has room and has not ended.
        m_changed.wait(lock, [&] { return m_closing || m_seek_ms || (!m_queue.full() && !m_queue.ended()); });
        if (m_closing)
            return;
        // The generation is read together with the seek request, so a later seek during the
        // unlocked work is noticed on return.
        uint64_t generation = m_generation;
        std::optional<int64_t> seek_to = std::exchange(m_seek_ms, std::nullopt);
        // A seek gets the open allowance and a plain decode step the stall allowance.
        m_interrupt.arm(seek_to ? m_limits.open : m_limits.stall);
        lock.unlock();

        bool more = true;
        std::string end_text;
        if (seek_to) {
            try {
                media.seek(*seek_to);
            } catch (const base::Error& error) {
                more = false;
                end_text = error.utf8();
            }
        } else {
            more = media.decode_next(pictures, sound);
            end_text = media.error_text();
        }

        lock.lock();
        // A seek arrived while unlocked: its clear() has already emptied the queue and this batch
        // belongs to the old position, so it is discarded.
        if (generation != m_generation) {
            pictures.clear();
            sound.clear();
            continue;
        }
        m_queue.add(std::move(pictures), std::move(sound));
        pictures.clear();
        sound.clear();
        // A false from decode_next or a failed seek ends the queue with the reason; a later seek
        // clears it and decoding resumes.
        if (!more)
            m_queue.end(end_text);
        ++m_changes;
        // The lock is dropped while notifying so the woken thread need not block on it at once,
        // then retaken for the wait at the top.
        lock.unlock();
        m_changed.notify_all();
        lock.lock();
    }
}

}
