#pragma once

// Playback of one lecture against a media clock: the picture whose time the clock has reached is
// the one showing, and the sound is handed on a little ahead of the clock, so that the audio graph
// after it never runs dry. A media source (media_source.h; the player's decodes on its own thread)
// decodes ahead; advance(), which the player's frame timer calls, takes what is due.
//
// When the source runs short while playing (a slow or stalled server), playback holds the clock
// and says it is buffering, with how far it has filled, and plays on by itself once a second of
// media waits, the source is full, or it has ended; pictures and sound stay in step, since both
// wait on the one clock.
//
// Under a manual clock (tests) time moves only when the test says: the decoding thread's work
// takes no media time, so playback waits (in real time, up to catch_up_ms) for the source to
// have what is due before it judges whether the source ran short. Under the steady clock it never
// waits on the network; it waits for a local file's opening only.
//
// UI thread only. Notifications come from inside the calls that cause them.

#include "TuviMediaPlayer/decoded_media.h"
#include "TuviMediaPlayer/media_clock.h"
#include "TuviMediaPlayer/media_input.h"
#include "TuviMediaPlayer/media_source.h"
#include "contracts/event_codes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tuvi::mediaplayer {

// The play states a player reports, with the values the player page's reports carry.
using PlayState = contracts::wire::PlayState;

class Playback {
public:
    explicit Playback(const loop::Clock& clock);
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Opens the located media on a decoding thread, with the limits. What played before is closed.
    void open(const MediaLocation& location, const InputLimits& limits = {});
    // Plays from the source; waits up to open_wait_ms real milliseconds for it to open (0: the
    // opening is seen by a later advance()).
    void open(std::unique_ptr<MediaSource> source, int64_t open_wait_ms);
    void close();
    // A source is open or opening.
    bool is_open() const { return m_source != nullptr; }
    // The source has opened: what follows is known.
    bool is_ready() const { return m_ready; }
    bool has_video() const;
    std::optional<AudioFormat> audio_format() const;

    // While opening, plays once open. Plays from the position; after the end was reached, from
    // the start.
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

    // Sees the source open, makes the due picture current, hands on due sound, holds the clock
    // while the source runs short and stops at the end of the media.
    void advance();

    std::function<void(const AudioChunk& chunk)> on_sound;
    std::function<void()> on_picture_changed;
    std::function<void(PlayState state)> on_state_changed;
    // The source opened (the state is Stopped at the start), or could not: the reason.
    std::function<void()> on_opened;
    std::function<void(const std::string& reason)> on_open_failed;
    // While buffering: how full the buffer is, 0..99 percent of what playing on needs.
    std::function<void(int percent)> on_buffering;
    // A text for the user: the media broke off, say.
    std::function<void(const std::string& text)> on_status;

    // How far ahead of the clock sound is handed on, in media milliseconds: enough to cover one
    // frame-timer period and the graph's own buffer; more would delay a pause or a rate change.
    static constexpr int64_t sound_lead_ms = 200;
    // Media milliseconds that must wait before playing resumes after running short: long enough
    // that a slow server does not make playing stutter every frame, short enough to wait for.
    static constexpr int64_t resume_ahead_ms = 1000;
    // The state reported while buffering: the page's players report waiting as their second
    // seeking state, which the player control shows as such.
    static constexpr PlayState buffering_state = PlayState::SeekingToo;
    // Under a manual clock, the longest real wait for the decoding thread to catch up.
    static constexpr int64_t catch_up_ms = 10000;

private:
    void see_opened();
    void catch_up(int64_t position_ms);
    bool has_what_is_due(int64_t position_ms) const;
    void follow_supply(int64_t position_ms);
    void show_due_picture(int64_t position_ms);
    void hand_on_due_sound(int64_t position_ms);
    void report_end_text();
    int64_t chunk_end_ms(const AudioChunk& chunk) const;
    // Cuts off the chunk's sound before the position, as far as it reaches before it.
    void drop_sound_before(AudioChunk& chunk, int64_t position_ms) const;
    void set_state(PlayState state);

    MediaClock m_clock;
    const bool m_manual_clock;
    std::unique_ptr<MediaSource> m_source;
    bool m_ready { false };
    bool m_play_when_ready { false };
    std::optional<VideoFrame> m_picture;
    // The end of the sound handed on since the last seek, media milliseconds; -1: none.
    int64_t m_sound_handed_until_ms { -1 };
    int m_buffering_percent { -1 };
    bool m_end_reported { false };
    // Playing stopped at the end of the media, and no seek has moved away from it since.
    bool m_reached_end { false };
    PlayState m_state { PlayState::NotStarted };
};

}
