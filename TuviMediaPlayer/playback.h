#pragma once

// Playback of one media file against a media clock: the picture whose time the clock has reached
// is the one showing, and the sound is handed on a little ahead of the clock, so that the audio
// graph after it never runs dry. Decoding happens in advance(), which the player's frame timer
// calls on the loop thread: a lecture's picture decodes in a few milliseconds, and decoding on
// the thread that reads the clock keeps every test exact under a manual clock.
//
// Loop thread only. Notifications come from inside the calls that cause them.

#include "TuviMediaPlayer/decoded_media.h"
#include "TuviMediaPlayer/media_clock.h"
#include "common/wire_contract.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tuvi::mediaplayer {

class MediaFile;

// The play states a player reports, with the values the player page's reports carry.
using PlayState = common::wire::PlayState;

class Playback {
public:
    explicit Playback(const loop::Clock& clock);
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Opens the media, stopped at its start. Throws tuvi::base::Error naming the file; what played
    // before is closed either way.
    void open(const std::filesystem::path& file);
    void close();
    bool is_open() const { return m_media != nullptr; }
    bool has_video() const;
    std::optional<AudioFormat> audio_format() const;

    // Plays from the position; after the end was reached, from the start.
    void play();
    void pause();
    // Pauses at the start.
    void stop();
    void seek(int64_t ms);
    // Media milliseconds per clock millisecond; the audio graph stretches the sound by the same.
    void set_rate(double rate);
    double rate() const { return m_clock.rate(); }

    int64_t position_ms() const;
    int64_t length_ms() const;
    PlayState state() const { return m_state; }
    // The picture showing now; nullptr before the first.
    const VideoFrame* picture() const { return m_picture ? &*m_picture : nullptr; }

    // Decodes up to the clock, makes the due picture current, hands on due sound, and stops at
    // the end of the media.
    void advance();

    std::function<void(const AudioChunk& chunk)> on_sound;
    std::function<void()> on_picture_changed;
    std::function<void(PlayState state)> on_state_changed;
    // A text for the user: the media broke off, say.
    std::function<void(const std::string& text)> on_status;

    // How far ahead of the clock sound is handed on, in media milliseconds: enough to cover one
    // frame-timer period and the graph's own buffer; more would delay a pause or a rate change.
    static constexpr int64_t sound_lead_ms = 200;

private:
    bool wants_more(int64_t position_ms) const;
    void decode_up_to(int64_t position_ms);
    void show_due_picture(int64_t position_ms);
    void hand_on_due_sound(int64_t position_ms);
    int64_t chunk_end_ms(const AudioChunk& chunk) const;
    // Cuts off the chunk's sound before the position, as far as it reaches before it.
    void drop_sound_before(AudioChunk& chunk, int64_t position_ms) const;
    void set_state(PlayState state);
    void forget_decoded();

    MediaClock m_clock;
    std::unique_ptr<MediaFile> m_media;
    std::deque<VideoFrame> m_pictures;
    std::deque<AudioChunk> m_sound;
    std::optional<VideoFrame> m_picture;
    bool m_decoded_all { false };
    // Playing stopped at the end of the media, and no seek has moved away from it since.
    bool m_reached_end { false };
    PlayState m_state { PlayState::NotStarted };
};

}
