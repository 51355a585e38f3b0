#pragma once

// TTuviPlayerLibrary: the player control's form. It plays nothing itself: it hosts the player page
// in WPlayer and turns every command, property write and transport-bar gesture into a short
// JavaScript statement for the page's media player object, Kinoplay or WMPPlayer, chosen by the
// media name. The page reports back over a loopback TCP connection to ServerSocket; the form shows
// the reports on its transport bar and raises MediaEvent, ScriptEvent and BookmarkEvent through
// on_media_event and its siblings, always from a tick of Timer1, never from inside a call or a
// socket notification. Its automation object owns it and forwards every member to it.
//
// Made and used on the UI thread, which must have a current loop; ticks, socket and browser
// notifications arrive from that loop. Texts are code page 949.

#include "TuviPlayer/message_splitter.h"

#include "platform/browser/web_browser.h"
#include "platform/net/tcp_server.h"
#include "platform/ui/form.h"
#include "platform/ui/image_control.h"
#include "platform/ui/label.h"
#include "platform/ui/mouse_region.h"
#include "platform/ui/panel.h"
#include "platform/ui/timer.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

namespace tuvi::player {

// Which media player object of the page the statements address. Every test of the object reads a
// value above BackEndWmp as Kinoplay.
enum PlayerBackEnd : int32_t {
    BackEndWmp = 0,          // WMPPlayer, the media named by FileName
    BackEndKinoplayFile = 1, // Kinoplay, a media file on the streaming server
    BackEndKinoplayItem = 2, // Kinoplay, a media item number on the streaming server
};

// What PostEvent's kind raises: MediaEvent, ScriptEvent, or BookmarkEvent for any other value.
enum EventKind : int32_t { MediaEventKind = 0, ScriptEventKind = 1, BookmarkEventKind = 2 };

class TTuviPlayerLibrary final : public ui::Form {
public:
    // The port the event server tries first; the page learns the one it got from its URL.
    static constexpr int k_default_event_port = 150;

    // FormCreate: opens the event server on event_base_port or the first higher port that opens.
    // Throws tuvi::base::Error when no port up to 65535 opens.
    explicit TTuviPlayerLibrary(int event_base_port = k_default_event_port);

    // Commands. Each sends its statement to the page unless its guard holds.
    void Play();  // not while playing (2)
    void Pause(); // not while paused (3)
    void Stop();  // not before playing (0, 1) nor while stopped (5)
    void ToggleFullScreen();
    // n1 0: play at speed n2 (a button index 0..4, else a rate); n1 1: scan at n2, refused with a
    // message box while recording; any other n1: nothing. Throws tuvi::base::Error, changing
    // nothing, for an n2 that does not truncate to a 32-bit integer (NaN, or a scan past it).
    void ChangeSpeed(int32_t n1, float n2);
    void SetPosition(int32_t position_ms) { SeekTo(position_ms); }
    void ToggleCaption();

    // Property writes of the automation surface (texts in code page 949).
    void WriteMute(int32_t mute);
    void WriteSAMIFileName(std::string url);
    // Chooses the back end. A streaming ("kpl" or "KPL") name whose port is not a whole number,
    // or that is longer than 1023 characters or 10 parts, throws tuvi::base::Error and changes
    // nothing.
    void WriteFileName(std::string file_name);
    // On the automation scale 0..100; stored times 100 and clamped to 0..MaxVolume.
    void WriteVolume(int32_t percent);
    void WriteCurrentPosition(int32_t position_ms);
    void WriteDuration(int32_t duration_ms) { m_duration = duration_ms; }
    // Loads the player page with "?InitPort=" and the event port appended. Throws
    // tuvi::base::Error, keeping the old value, when the page cannot be read.
    void WriteInitPlayerURL(const std::string& url);
    void WriteContentsKey(std::string key) { m_contents_key = std::move(key); }
    void WriteTBMDir(std::string folder) { m_tbm_dir = std::move(folder); }
    void WriteUseTime(int32_t seconds) { m_use_time = seconds; }

    // Playback state, as the automation surface reads it.
    int32_t Mute() const { return m_mute; }
    const std::string& SAMIFileName() const { return m_sami_file_name; }
    const std::string& FileName() const { return m_file_name; }
    const std::string& InitPlayerURL() const { return m_init_player_url; }
    const std::string& ContentsKey() const { return m_contents_key; }
    const std::string& TBMDir() const { return m_tbm_dir; }
    PlayerBackEnd BackEnd() const { return m_back_end; }
    const std::string& ServerIP() const { return m_server_ip; }
    int32_t ServerPort() const { return m_server_port; }
    int32_t MediaItem() const { return m_media_item; }
    int32_t PlayState() const { return m_play_state; }
    int32_t CurrentPosition() const { return m_current_position; } // milliseconds
    int32_t Duration() const { return m_duration; }                // milliseconds
    int32_t Volume() const { return m_volume; }                    // 0..MaxVolume
    int32_t VolumePercent() const { return m_volume / 100; }       // the automation scale
    int32_t MaxVolume() const { return m_max_volume; }
    int32_t PlaySpeed() const { return m_play_speed; }
    int32_t RecordMode() const { return m_record_mode; }
    int32_t EnableFullScreen() const { return m_enable_full_screen; }
    int32_t UseTime() const { return m_use_time; } // seconds
    bool PageConnected() const { return m_page_connected; }
    int EventPort() const { return m_event_port; }
    const std::string& DurationText() const { return m_duration_text; }
    double MsPerPixel() const { return m_ms_per_pixel; }
    double VolumePerPixel() const { return m_volume_per_pixel; }
    bool Dragging() const { return m_dragging; }

    // The recording commands set it: 0 none, 1 MP3 audio, 2 video. Above 0 the position bar and
    // scanning are refused and the status texts carry the recording.
    void SetRecordMode(int32_t mode) { m_record_mode = mode; }

    // Scripting the page. ExecScript drops the statement until the page has connected and ignores
    // whatever goes wrong in the page.
    void ExecScript(const std::string& statement);
    void SendInitScript();
    void SeekTo(int32_t position_ms);
    void SelectSpeed(int index);
    void ResetSpeed();
    void ApplyMute();
    // A play state the page reported: status text, MediaEvent, usage timer; a stop also resets
    // the speed, rewinds and ends a recording.
    void SetPlayStateValue(int32_t state);

    // The transport bar. UIPanelResize lays the bar out for its width; it runs whenever UIPanel's
    // size changes, first when the container sizes the control, and until then the volume bar
    // stays still (VolumePerPixel 0).
    void SetVolumeLevel(int32_t volume);
    void ShowPosition(int32_t position_ms);
    void SetDurationValue(int32_t duration_ms);
    void UpdateTimeLabels(int32_t position_ms);
    void UIPanelResize();
    void Position_AreaMouseDown(ui::MouseButton button, ui::ShiftState shift, int x, int y);
    void Position_AreaMouseMove(ui::ShiftState shift, int x, int y);
    void Position_AreaMouseUp(ui::MouseButton button, ui::ShiftState shift, int x, int y);
    void Volume_AreaMouseDown(ui::MouseButton button, ui::ShiftState shift, int x, int y);
    void Volume_AreaMouseMove(ui::ShiftState shift, int x, int y);
    void Volume_AreaMouseUp(ui::MouseButton button, ui::ShiftState shift, int x, int y);
    void pMuteMouseDown(ui::MouseButton button, ui::ShiftState shift, int x, int y);
    // Shared by Speed0..Speed4; the region's Tag is the button index.
    void Speed0Click(const ui::Control& sender);

    // The event channel. OpenEventServer listens on the first port from `port` up that opens and
    // returns it; ports the system refuses (those below 1024 for a user without the privilege)
    // are passed over like taken ones. Throws tuvi::base::Error when none up to 65535 opens.
    int OpenEventServer(int port);
    void ServerSocketClientConnect(net::ClientId client);
    // Bytes that arrived on a connection: every message they complete is handled, in order.
    void ServerSocketClientRead(net::ClientId client, const std::string& bytes);
    // Queues an event; the next tick of Timer1 raises every queued event in order.
    void PostEvent(int32_t kind, int32_t code, std::string text);

    // Raised from Timer1's tick; Param1 is the event code as decimal text.
    std::function<void(const std::string& param1, const std::string& param2)> on_media_event;
    std::function<void(const std::string& param1, const std::string& param2)> on_script_event;
    std::function<void(const std::string& param1, const std::string& param2)> on_bookmark_event;
    // Every statement ExecScript hands to the page, before the page runs it: a trace of what the
    // control told its page.
    std::function<void(const std::string& statement)> on_exec_script;

    // Components, in creation order (later ones lie on top), under their design names.
    ui::Panel& PlayerPanel;
    ui::Panel& PPlayer;
    ui::Image& Image8;
    ui::Image& Image9;
    browser::WebBrowser& WPlayer;
    ui::Panel& UIPanel;
    ui::Panel& TrackPanel;
    ui::Image& UILeft;
    ui::Image& Image2;
    ui::Image& Position_BG;
    ui::Image& Position_Track;
    ui::Image& Position_Btn;
    ui::Image& Image3;
    ui::Label& StatusCaption;
    ui::Label& Position_Label;
    ui::Label& DurationLabel;
    ui::MouseRegion& Position_Area;
    ui::Panel& PanelVolume;
    ui::Image& Image6;
    ui::Image& Image5;
    ui::Image& Image7;
    ui::Image& Speaker;
    std::array<ui::Image*, 5> spimg; // "spimg0".."spimg4": the speed button faces shown
    ui::Panel& VolumeP;
    ui::Image& Image4;
    ui::Image& Image13;
    ui::Image& Image14;
    ui::Image& Volume_BG;
    ui::Image& Volume_Track;
    ui::Image& Volume_Btn;
    ui::MouseRegion& Volume_Area;
    ui::MouseRegion& pMute;
    std::array<ui::MouseRegion*, 5> Speed; // "Speed0".."Speed4", Tag 0..4
    std::array<ui::Image*, 5> ntmp;        // hidden: the normal faces of the speed buttons
    std::array<ui::Image*, 5> otmp;        // hidden: their selected faces
    ui::Image& mute_on;                    // hidden: the speaker faces
    ui::Image& mute_off;
    // Raises the queued events; interval 10 ms, enabled only while an event waits.
    ui::Timer& Timer1;
    // Counts playing time into UseTime; its Tag is the count in seconds.
    ui::Timer& UsageTimer;
    // Listens on 127.0.0.1 for the page's event sender.
    net::TcpServer ServerSocket;

private:
    struct PostedEvent {
        int32_t kind { MediaEventKind };
        std::string param1;
        std::string param2;
    };

    bool kinoplay() const { return m_back_end > BackEndWmp; }
    void apply_design();
    void design_pictures();
    void design_alignment();
    void design_labels_and_buttons();
    void connect_handlers();
    void show_speed_faces(int selected);
    void send_volume_script(int32_t requested);
    void refuse_while_recording(const char* message);
    // What the status texts add while a recording runs.
    std::string recording_suffix() const;
    void HandleMessage(const std::string& message);
    void Timer1Timer();
    void RaiseEvent(const PostedEvent& event);
    void UsageTimerTimer();

    std::string m_file_name;
    std::string m_sami_file_name;
    std::string m_init_player_url;
    std::string m_contents_key;
    std::string m_tbm_dir;
    PlayerBackEnd m_back_end { BackEndWmp };
    std::string m_server_ip;
    int32_t m_server_port { 0 };
    int32_t m_media_item { 0 };
    int32_t m_play_state { 0 };
    int32_t m_current_position { 0 }; // milliseconds, kept within 0..Duration by ShowPosition
    int32_t m_duration { 1 };         // milliseconds
    int32_t m_volume { 10000 };       // 0..m_max_volume
    int32_t m_max_volume { 10000 };
    int32_t m_mute { 0 };             // 1 muted, 0 not
    int32_t m_play_speed { 0 };       // the speed button index, or the speed last given truncated
    int32_t m_record_mode { 0 };
    int32_t m_enable_full_screen { 0 };
    int32_t m_use_time { 0 }; // seconds
    bool m_page_connected { false };
    int m_event_port { k_default_event_port };

    std::string m_duration_text;        // "MM:SS " of the duration the page reported
    double m_ms_per_pixel { 0.0 };      // milliseconds per pixel of Position_Area; 0: bar stays still
    double m_volume_per_pixel { 0.0 };  // volume units per pixel of Volume_Area; 0 until relayout
    bool m_dragging { false };          // a knob of either bar follows the mouse
    bool m_suppress_volume_script { false }; // relayout moves the volume knob without a script

    std::map<net::ClientId, MessageSplitter> m_connections; // the unfinished message of each
    std::deque<PostedEvent> m_posted_events; // waiting for the next tick of Timer1, oldest first
};

}
