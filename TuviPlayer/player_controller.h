#pragma once

// PlayerController: the player control's logic, apart from its form. It turns every command,
// property write and gesture into a short JavaScript statement for the page's media player
// object, Kinoplay or WMPPlayer, chosen by the media name, and turns what the page reports over
// the loopback event channel into the PlayerModel. It raises MediaEvent, ScriptEvent and
// BookmarkEvent through on_media_event and its siblings, always from a tick of the event timer,
// never from inside a call or a socket notification. What it shows goes through a PlayerView (the
// form); the form's three timers are handed to it and driven by it.
//
// Made and used on the UI thread, which must have a current loop; ticks and socket notifications
// arrive from that loop. Texts are code page 949.

#include "TuviPlayer/event_channel.h"
#include "TuviPlayer/player_model.h"
#include "TuviPlayer/player_statements.h"
#include "TuviPlayer/player_view.h"

#include "platform/ui/timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace tuvi::player {

// The form's timers the controller runs.
struct PlayerTimers {
    // Raises the posted events; enabled only while an event waits.
    ui::Timer& events;
    // Counts playing time into UseTime; its Tag is the count in seconds.
    ui::Timer& usage;
    // Gives the page's streaming player time to place its frame before a bookmark reads it.
    ui::Timer& snapshot;
};

class PlayerController {
public:
    // Opens the event server on event_base_port or the first higher port that opens. Throws
    // tuvi::base::Error when no port up to the last one opens.
    PlayerController(PlayerView& view, PlayerTimers timers, int event_base_port);
    PlayerController(const PlayerController&) = delete;
    PlayerController& operator=(const PlayerController&) = delete;

    const PlayerModel& model() const { return m_model; }
    // For setting a state up directly, as a test does.
    PlayerModel& model() { return m_model; }
    EventChannel& channel() { return m_channel; }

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

    // Property writes of the automation surface (texts in code page 949). Those the page sees
    // store the value and send its statement.
    void WriteMute(int32_t mute)
    {
        m_model.set_mute(mute);
        ExecScript(statement::mute(m_model.back_end(), mute));
    }
    void WriteSAMIFileName(std::string url)
    {
        m_model.set_sami_file_name(std::move(url));
        ExecScript(statement::caption_file(m_model.back_end(), m_model.sami_file_name()));
    }
    // Chooses the back end. A streaming ("kpl" or "KPL") name whose port is not a whole number,
    // or that is longer than 1023 characters or 10 parts, throws tuvi::base::Error and changes
    // nothing.
    void WriteFileName(std::string file_name)
    {
        m_model.select_media(std::move(file_name));
        ExecScript(statement::media(m_model));
    }
    // On the automation scale 0..100; stored times 100 and clamped to 0..MaxVolume.
    void WriteVolume(int32_t percent);
    void WriteCurrentPosition(int32_t position_ms)
    {
        m_model.set_current_position(position_ms);
        ExecScript(statement::position(m_model.back_end(), position_ms));
    }
    void WriteDuration(int32_t duration_ms) { m_model.set_duration(duration_ms); }
    // Loads the player page with "?InitPort=" and the event port appended.
    void WriteInitPlayerURL(const std::string& url);
    void WriteContentsKey(std::string key) { m_model.set_contents_key(std::move(key)); }
    void WriteTBMDir(std::string folder) { m_model.set_tbm_dir(std::move(folder)); }
    void WriteUseTime(int32_t seconds) { m_model.set_use_time(seconds); }
    // The volume on the automation scale.
    int32_t VolumePercent() const { return m_model.volume() / 100; }

    // Gestures of the transport bar and the keyboard.
    void SelectSpeed(int index);
    void ToggleMute();
    // The volume from the volume bar or a Volume write: clamped and shown, and sent to the page
    // once the bar has a scale.
    void SetVolumeLevel(int32_t volume);
    // The position knob and labels, no statement (clamped into 0..Duration).
    void ShowPosition(int32_t position_ms);
    // The position knob moved and the seek sent.
    void SeekTo(int32_t position_ms);
    // The speaker face and the mute statement for the model's Mute.
    void ApplyMute();
    // A refusal told in a message box.
    void refuse_while_recording(const char* message);

    // What the page reports. A play state: status text, MediaEvent, usage timer; a stop also
    // resets the speed, rewinds and ends a recording.
    void SetPlayStateValue(int32_t state);
    void SetDurationValue(int32_t duration_ms);
    // Statements go to the page once its event sender has connected; until then they are dropped.
    void ExecScript(const std::string& statement);
    // Queues an event; the next tick of the event timer raises every queued event in order.
    void PostEvent(EventKind kind, int32_t code, std::string text);
    // The page's event sender connected on the event channel, and read from it.
    void ServerSocketClientConnect(net::ClientId client);
    void ServerSocketClientRead(net::ClientId client, const std::string& bytes);
    // Before every navigation of the hosted page: the media player's video setting.
    void WPlayerBeforeNavigate2(const std::u16string& url);

    // Raised from the event timer's tick; Param1 is the event code as decimal text.
    std::function<void(const std::string& param1, const std::string& param2)> on_media_event;
    std::function<void(const std::string& param1, const std::string& param2)> on_script_event;
    std::function<void(const std::string& param1, const std::string& param2)> on_bookmark_event;
    // Every statement ExecScript hands to the page, before the page runs it: a trace of what the
    // control told its page.
    std::function<void(const std::string& statement)> on_exec_script;

private:
    void connect_channel();
    void SendInitScript();
    void ResetSpeed() { SelectSpeed(0); }
    // A program of another user connected and was closed at once: the status line says so.
    void ServerSocketClientRefused();
    void HandleMessage(const PageMessage& message);
    void Timer1Timer();
    void RaiseEvent(const PostedEvent& event);
    void UsageTimerTimer();

    // Picture bookmarks (snapshot_capture.cpp). CaptureSnapshot takes the picture of the current
    // back end and, once it is there, writes it and posts BookmarkEvent.
    void CaptureSnapshot();
    void SnapshotTimerTimer();
    void capture_frame_block();
    void capture_screen();
    void save_snapshot();

    PlayerView& m_view;
    PlayerTimers m_timers;
    PlayerModel m_model;
    EventChannel m_channel;
    // Bookmark requests of the page waiting for the snapshot timer: at most two.
    int m_snapshots_waiting { 0 };
    // Bookmark requests turned away because two were waiting, since the control was made.
    int m_snapshots_dropped { 0 };
    // Connections of other users closed, since the control was made.
    int m_foreign_peers { 0 };
    // The player's video overlay setting read at the last navigation; -1 when none was read.
    int32_t m_saved_vmr_overlay { -1 };
    // Expires with the controller: an event sink may release the control while it handles an event.
    std::shared_ptr<char> m_alive { std::make_shared<char>(0) };
};

}
