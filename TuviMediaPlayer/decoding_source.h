#pragma once

// The player's media source: a decoding thread opens the media (media_file.h), decodes it ahead of
// playback into a bounded DecodedQueue, and waits while the queue is full. The thread owns the
// MediaFile and every FFmpeg object; the UI thread owns this object and reaches the thread only
// through the queue and the requests below, under one lock that is never held across FFmpeg calls.
//
// Seeking and destruction cancel the FFmpeg call in flight through the interrupt, so neither waits
// for the network: destruction joins the thread, which gives up within FFmpeg's polling interval
// (about 0.1 s).

#include "TuviMediaPlayer/decoded_queue.h"
#include "TuviMediaPlayer/interrupt_deadline.h"
#include "TuviMediaPlayer/media_input.h"
#include "TuviMediaPlayer/media_source.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tuvi::mediaplayer {

class MediaFile;

class DecodingSource final : public MediaSource {
public:
    // Starts the thread, which opens the media at once.
    DecodingSource(MediaLocation location, InputLimits limits = {}, QueueLimits queue_limits = {});
    ~DecodingSource() override;
    DecodingSource(const DecodingSource&) = delete;
    DecodingSource& operator=(const DecodingSource&) = delete;

    Phase phase() const override;
    const MediaInfo& info() const override;
    std::string failure_text() const override;
    void seek(int64_t ms) override;
    Buffered buffered() const override;
    std::optional<VideoFrame> take_picture_due(int64_t ms) override;
    std::vector<AudioChunk> take_sound_before(int64_t ms) override;
    bool wait_for(const std::function<bool()>& settled, int64_t wait_ms) override;

private:
    // The decoding thread.
    void run();
    std::unique_ptr<MediaFile> open();
    void decode(MediaFile& media);

    const MediaLocation m_location;
    const InputLimits m_limits;
    InterruptDeadline m_interrupt;

    mutable std::mutex m_mutex;
    // Wakes the decoding thread (room in the queue, a seek, closing) and a wait_for() on the UI
    // thread (something decoded, opened, failed).
    std::condition_variable m_changed;
    // Guarded by m_mutex:
    Phase m_phase { Phase::Opening };
    MediaInfo m_info;
    std::string m_failure_text;
    DecodedQueue m_queue;
    std::optional<int64_t> m_seek_ms;
    // Counts seeks, so that what was decoded before one is never queued after it.
    uint64_t m_generation { 0 };
    bool m_closing { false };
    // Counts every change a wait_for() may be waiting for.
    uint64_t m_changes { 0 };

    std::thread m_thread;
};

}
