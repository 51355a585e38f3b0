#pragma once

// TTuviPlayerLibrary: the player control's form. It plays nothing itself: it hosts the player page
// in WPlayer and turns every command, property write and transport-bar gesture into a short
// JavaScript statement for the page's media player object, Kinoplay or WMPPlayer, chosen by the
// media name. The page reports back over a loopback TCP connection (EventChannel); the form shows
// the reports on its transport bar and raises MediaEvent, ScriptEvent and BookmarkEvent through
// on_media_event and its siblings, always from a tick of Timer1, never from inside a call or a
// socket notification. Its state lives in a PlayerModel that the form reflects. Its automation
// object (TTuviPlayerLibraryImpl) owns it and forwards every member to it.
//
// Made and used on the UI thread, which must have a current loop; ticks, socket and browser
// notifications arrive from that loop. Texts are code page 949.
//
// Keys that reach the form while it or its page has the focus are the player's shortcuts: space
// plays or pauses, Left and Right seek 5 s, Up and Down change the volume, [ and ] the speed
// button, M mutes, F toggles full screen, C captions, B takes a bookmark, F1 lists them.

#include "TuviPlayer/event_channel.h"
#include "TuviPlayer/player_model.h"

#include "contracts/event_codes.h"
#include "platform/browser/web_browser.h"
#include "platform/image/bitmap.h"
#include "platform/ui/form.h"
#include "platform/ui/image_control.h"
#include "platform/ui/label.h"
#include "platform/ui/mouse_region.h"
#include "platform/ui/panel.h"
#include "platform/ui/rendering.h"
#include "platform/ui/timer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tuvi::player {

// The screen copy of a bookmark from the drawn picture of PPlayer: the player area without the
// 8-pixel frame around it.
image::Bitmap player_area_copy(const image::Bitmap& drawn_player_area);

class TTuviPlayerLibrary final : public ui::Form {
public:
    // FormCreate: opens the event server on event_base_port or the first higher port that opens,
    // and lays the transport bar out for the design size. Throws tuvi::base::Error when no port
    // up to the last one opens.
    explicit TTuviPlayerLibrary(int event_base_port = contracts::wire::k_base_port);

    const PlayerModel& model() const { return m_model; }

    // Commands. Each sends its statement to the page unless its guard holds.
    void Play();  // not while playing
    void Pause(); // not while paused (3)
    void Stop();  // not before playing nor while stopped
    void ToggleFullScreen();
    // n1 0: play at speed n2 (a button index 0..4, else a rate); n1 1: scan at n2, refused with a
    // message box while recording; any other n1: nothing. Throws tuvi::base::Error, changing
    // nothing, for an n2 that does not truncate to a 32-bit integer (NaN, or a scan past it).
    void ChangeSpeed(int32_t n1, float n2);
    void SetPosition(int32_t position_ms) { SeekTo(position_ms); }
    void ToggleCaption();
    // A picture bookmark: with Kinoplay the page is asked for its frame (it answers with message
    // 403), with WMPPlayer the picture is taken at once. Throws tuvi::base::Error when the picture
    // cannot be written.
    void BookMark();
    // Segment recording: the record dialog, then MP3Record or VODRecord; a second Record while one
    // runs only says so. RecordStop asks first and stops only on Yes.
    void Record(const std::string& param);
    void RecordStop();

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
    void WriteDuration(int32_t duration_ms) { m_model.set_duration(duration_ms); }
    // Loads the player page with "?InitPort=" and the event port appended. Throws
    // tuvi::base::Error, keeping the old value, when the page cannot be read.
    void WriteInitPlayerURL(const std::string& url);
    void WriteContentsKey(std::string key) { m_model.set_contents_key(std::move(key)); }
    void WriteTBMDir(std::string folder) { m_model.set_tbm_dir(std::move(folder)); }
    void WriteUseTime(int32_t seconds) { m_model.set_use_time(seconds); }

    // Reads of the automation surface that are the bar's, not the model's.
    int32_t VolumePercent() const { return m_model.volume() / 100; }
    const std::string& DurationText() const { return m_duration_text; }
    double MsPerPixel() const { return m_ms_per_pixel; }
    double VolumePerPixel() const { return m_volume_per_pixel; }
    bool Dragging() const { return m_dragging; }

    // Raised from Timer1's tick; Param1 is the event code as decimal text.
    std::function<void(const std::string& param1, const std::string& param2)> on_media_event;
    std::function<void(const std::string& param1, const std::string& param2)> on_script_event;
    std::function<void(const std::string& param1, const std::string& param2)> on_bookmark_event;
    // Every statement ExecScript hands to the page, before the page runs it: a trace of what the
    // control told its page.
    std::function<void(const std::string& statement)> on_exec_script;
    // The picture of PPlayer as drawn on screen, for a bookmark of WMPPlayer's video: what the
    // renderer draws of it (the hosted page included); tests may put a picture of their own.
    std::function<image::Bitmap(ui::Control& area)> draw_player_area { ui::draw_to_bitmap };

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
    // Hidden: the picture of the last bookmark, kept from one capture to the next.
    ui::Image& Image1;
    // Raises the posted events; interval 10 ms, enabled only while an event waits.
    ui::Timer& Timer1;
    // Counts playing time into UseTime; its Tag is the count in seconds.
    ui::Timer& UsageTimer;
    // Gives the page's streaming player time to place its frame before a bookmark reads it.
    ui::Timer& SnapshotTimer;

private:
    friend class TTuviPlayerLibraryTestPeer;

    void apply_design();
    void design_pictures();
    void design_alignment();
    void design_labels_and_buttons();
    void connect_handlers();

    // Scripting the page. ExecScript drops the statement until the page has connected and ignores
    // whatever goes wrong in the page.
    void ExecScript(const std::string& statement);
    void SendInitScript();
    void SeekTo(int32_t position_ms);
    void SelectSpeed(int index);
    void ResetSpeed();
    void ApplyMute();
    void show_speed_faces(int selected);
    void refuse_while_recording(const char* message);
    // A play state the page reported: status text, MediaEvent, usage timer; a stop also resets
    // the speed, rewinds and ends a recording.
    void SetPlayStateValue(int32_t state);
    void StartRecording(const std::string& param);
    void StopRecording();
    void SetRecordMode(RecordMode mode) { m_model.set_record_mode(mode); }

    // The transport bar.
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
    // The mute button's gesture: mute flips, the speaker face and the page follow.
    void ToggleMute();
    // Shared by Speed0..Speed4; the region's Tag is the button index.
    void Speed0Click(const ui::Control& sender);

    // The keyboard shortcuts (shortcuts.cpp); the key is set to 0 once acted on.
    void FormKeyDown(ui::KeyCode& key, ui::ShiftState shift);

    // The page's reports and the events they raise.
    void ServerSocketClientConnect(net::ClientId client);
    void ServerSocketClientRead(net::ClientId client, const std::string& bytes);
    // A program of another user connected and was closed at once: the status line says so.
    void ServerSocketClientRefused();
    void HandleMessage(const PageMessage& message);
    // Queues an event; the next tick of Timer1 raises every queued event in order.
    void PostEvent(EventKind kind, int32_t code, std::string text);
    void Timer1Timer();
    void RaiseEvent(const PostedEvent& event);

    // Picture bookmarks. CaptureSnapshot takes the picture of the current back end and, once it
    // is there, writes it and posts BookmarkEvent.
    void CaptureSnapshot();
    void SnapshotTimerTimer();
    void capture_frame_block();
    void capture_screen();
    void save_snapshot();

    // Usage and video settings.
    void UsageTimerTimer();
    void WPlayerBeforeNavigate2(const std::u16string& url);

    PlayerModel m_model;
    EventChannel m_channel;
    // Bookmark requests of the page waiting for SnapshotTimer: at most two.
    int m_snapshots_waiting { 0 };
    // Bookmark requests turned away because two were waiting, since the control was made.
    int m_snapshots_dropped { 0 };
    // Connections of other users closed, since the control was made.
    int m_foreign_peers { 0 };
    // The player's video overlay setting read at the last navigation; -1 when none was read.
    int32_t m_saved_vmr_overlay { -1 };

    std::string m_duration_text;        // "MM:SS " of the duration the page reported
    double m_ms_per_pixel { 0.0 };      // milliseconds per pixel of Position_Area; 0: bar stays still
    double m_volume_per_pixel { 0.0 };  // volume units per pixel of Volume_Area; 0: bar stays still
    bool m_dragging { false };          // a knob of either bar follows the mouse
    bool m_suppress_volume_script { false }; // relayout moves the volume knob without a script
};

}
