#pragma once

// PlayerModel: the playback state of the player control, apart from any form. It holds what the
// container wrote (media name, caption file, page address, lecture key, bookmark folder), what the
// page reported (play state, position, length, full screen), the volume, mute, speed, recording
// mode, the usage count and the picture bookmarks taken, and it keeps their rules: which media
// player object a media name addresses, the clamping of volume and position, the status text of a
// play state. The player controller changes it, the form reflects it on its transport bar, and
// the statements for the page are built from it (player_statements.h). Texts are code page 949.
// UI thread only, like its controller.

#include "contracts/event_codes.h"
#include <cstdint>
#include <string>

namespace tuvi::player {

// The page's media player object the statements address.
enum class BackEnd : int32_t {
    BackEndWmp = 0,          // WMPPlayer, the media named by FileName
    BackEndKinoplayFile = 1, // Kinoplay, a media file on the streaming server
    BackEndKinoplayItem = 2, // Kinoplay, a media item number on the streaming server
};

// The play states the page reports. It may report any number; those not listed change no text.
using PlayState = contracts::wire::PlayState;

// What a running segment recording saves; above RecordNone the position bar and scanning are refused.
enum class RecordMode : int32_t {
    RecordNone = 0,
    RecordMp3 = 1, // the sound, as an MP3 file
    RecordVod = 2, // the video
};

class PlayerModel {
public:
    static constexpr int32_t k_full_volume = 10000;
    // The speed buttons of the transport bar, indexes 0..4.
    static constexpr int k_speed_buttons = 5;

    // The media name: "kpl" or "KPL" names streamed media (kpl_name.h) and chooses Kinoplay, any
    // other name WMPPlayer. Throws tuvi::base::Error, changing nothing, for a streamed name that
    // does not parse.
    void select_media(std::string file_name);
    const std::string& file_name() const { return m_file_name; }
    BackEnd back_end() const { return m_back_end; }
    bool kinoplay() const { return m_back_end != BackEnd::BackEndWmp; }
    const std::string& server_ip() const { return m_server_ip; }
    int32_t server_port() const { return m_server_port; }
    int32_t media_item() const { return m_media_item; }

    const std::string& sami_file_name() const { return m_sami_file_name; }
    void set_sami_file_name(std::string url) { m_sami_file_name = std::move(url); }
    // The page's address with "?InitPort=" and the event port appended.
    const std::string& init_player_url() const { return m_init_player_url; }
    void set_init_player_url(std::string url) { m_init_player_url = std::move(url); }
    const std::string& contents_key() const { return m_contents_key; }
    void set_contents_key(std::string key) { m_contents_key = std::move(key); }
    const std::string& tbm_dir() const { return m_tbm_dir; }
    void set_tbm_dir(std::string folder) { m_tbm_dir = std::move(folder); }

    PlayState play_state() const { return m_play_state; }
    void set_play_state(PlayState state) { m_play_state = state; }
    // Whether Stop has anything to stop: not before playing, not once stopped.
    bool can_stop() const;
    // A picture bookmark is taken only of media that is shown: playing or paused.
    bool shows_picture() const;

    int32_t current_position() const { return m_current_position; } // milliseconds
    void set_current_position(int32_t position_ms) { m_current_position = position_ms; }
    // Stores the position kept within 0..Duration and returns it.
    int32_t clamp_position(int32_t position_ms);
    int32_t duration() const { return m_duration; } // milliseconds
    void set_duration(int32_t duration_ms) { m_duration = duration_ms; }

    int32_t volume() const { return m_volume; } // 0..MaxVolume
    int32_t max_volume() const { return m_max_volume; }
    // Stores the volume kept within 0..MaxVolume and returns it.
    int32_t clamp_volume(int32_t volume);
    int32_t mute() const { return m_mute; }
    void set_mute(int32_t mute) { m_mute = mute; }
    void toggle_mute() { m_mute = m_mute == 0 ? 1 : 0; }

    int32_t play_speed() const { return m_play_speed; }
    void set_play_speed(int32_t speed) { m_play_speed = speed; }

    RecordMode record_mode() const { return m_record_mode; }
    void set_record_mode(RecordMode mode) { m_record_mode = mode; }
    bool recording() const { return m_record_mode != RecordMode::RecordNone; }
    // The status text of a play state with what a running recording adds, or empty for a state
    // that changes no text. A stop tells of no recording.
    std::string status_text(PlayState state) const;

    int32_t enable_full_screen() const { return m_enable_full_screen; }
    void set_enable_full_screen(int32_t value) { m_enable_full_screen = value; }
    int32_t use_time() const { return m_use_time; } // seconds
    void set_use_time(int32_t seconds) { m_use_time = seconds; }

    bool page_connected() const { return m_page_connected; }
    void set_page_connected() { m_page_connected = true; }
    int event_port() const { return m_event_port; }
    void set_event_port(int port) { m_event_port = port; }

    // Picture bookmarks: how many this control has taken, the media time of the last picture in
    // whole seconds, and the file it went to.
    int32_t snapshot_counter() const { return m_snapshot_counter; }
    int32_t next_snapshot() { return ++m_snapshot_counter; }
    int32_t snapshot_seconds() const { return m_snapshot_seconds; }
    void set_snapshot_seconds(int32_t seconds) { m_snapshot_seconds = seconds; }
    const std::string& snapshot_path() const { return m_snapshot_path; }
    void set_snapshot_path(std::string path) { m_snapshot_path = std::move(path); }

private:
    std::string m_file_name;
    std::string m_sami_file_name;
    std::string m_init_player_url;
    std::string m_contents_key;
    std::string m_tbm_dir;
    BackEnd m_back_end { BackEnd::BackEndWmp };
    std::string m_server_ip;
    int32_t m_server_port { 0 };
    int32_t m_media_item { 0 };
    PlayState m_play_state { PlayState::NotStarted };
    int32_t m_current_position { 0 }; // milliseconds
    int32_t m_duration { 1 };         // milliseconds
    int32_t m_volume { k_full_volume };
    int32_t m_max_volume { k_full_volume };
    int32_t m_mute { 0 };       // 1 muted, 0 not
    int32_t m_play_speed { 0 }; // the speed button index, or the speed last given truncated
    RecordMode m_record_mode { RecordMode::RecordNone };
    int32_t m_enable_full_screen { 0 };
    int32_t m_use_time { 0 }; // seconds
    bool m_page_connected { false };
    int m_event_port { 0 };
    int32_t m_snapshot_counter { 0 };
    int32_t m_snapshot_seconds { 0 };
    std::string m_snapshot_path;
};

}
