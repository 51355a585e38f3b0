#pragma once

// TMediaPlayerForm: the native media player's form, what the player page shows in the player's
// object box: the video picture scaled to the box (Screen) with the caption line under it
// (CaptionLabel). It plays one media file at a time: Playback decodes it against the media clock,
// FrameTimer moves it on while it plays, the sound goes through the sound graph (where the speed
// filter stretches it) to the audio device. The rate is PlaybackRate's: SetRate sets it there, and
// on every frame the media clock follows the rate block the speed filter reads, so pictures keep
// in step with the sound whoever set the rate. It records segments of what it plays
// (SegmentRecording): a seek, a speed change, a stop or the end of the lecture ends a segment
// there. Its automation object
// forwards every member here and passes the on_... reports to the page, which sends them to the
// player control.
//
// A lecture is a local file or an http/https address (media_name.h); a lecture server's is made
// from ServerIP, ServerPort and MediaFile or MediaItem, which the form keeps as the page set them. Decoding runs on its own thread
// (playback.h): FrameTimer runs while media is open, sees it open, and shows the buffering status
// while a server runs short.
//
// Full screen: SetFullScreen(true) asks the host to show this form alone over the whole screen
// (ui::FullScreenService), with the picture as large as the screen allows at its own aspect and
// the caption line over its bottom; Escape or F (the keys reach it first while it is full screen),
// or SetFullScreen(false), puts it back into its box.
// Either way the change is reported (on_full_screen), as it always was.
//
// Resuming: the position where the learner leaves a media (pause, stop, another media, the form
// going, and every few seconds while playing) is kept per media in the user's registry
// (ResumeStore); opening that media again goes on from there and says so in the status
// ("이어보기: 12:34부터"), unless Resume is off. Near the start or the end nothing is kept.
//
// Failures of the media (a missing, unreadable or broken file, a server that cannot be reached,
// refuses or stalls) never throw out of the form: they become a status text and a play state, as
// a player shows them. UI thread only, with a current loop.

#include "TuviMediaPlayer/playback.h"
#include "TuviMediaPlayer/playback_rate.h"
#include "TuviMediaPlayer/player_volume.h"
#include "TuviMediaPlayer/resume_store.h"
#include "TuviMediaPlayer/sami_captions.h"
#include "TuviMediaPlayer/segment_recording.h"
#include "platform/ui/form.h"
#include "platform/ui/image_control.h"
#include "platform/ui/label.h"
#include "platform/ui/timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tuvi::contracts {
class FrameBlockWriter;
}

namespace tuvi::mediaplayer {

class SoundGraph;

class TMediaPlayerForm final : public ui::Form {
public:
    TMediaPlayerForm();
    ~TMediaPlayerForm() override;

    // Opens the media (a UTF-8 path, a file: URL or an http/https address), stopped at its start,
    // and reports its length, play state and a status text once it is open (a local file at once,
    // a server's when it answers); an empty name closes what was open.
    void OpenMedia(const std::string& name);
    // Opens a lecture server's file: http://HOST:PORT/MEDIA_FILE, or the item a streaming name
    // ("kpl://SERVER/4711:8000") names.
    void OpenServerMedia(const std::string& host, int32_t port, const std::string& media_file);
    // Opens a lecture server's item N: http://HOST:PORT/items/N.mp4.
    void OpenServerItem(const std::string& host, int32_t port, int32_t item);

    // The lecture server (UTF-8 address and port) that MediaFile and MediaItem name once both are
    // set; until then MediaFile is a name OpenMedia opens.
    const std::string& ServerIP() const { return m_server_ip; }
    void SetServerIP(const std::string& ip) { m_server_ip = ip; }
    int32_t ServerPort() const { return m_server_port; }
    void SetServerPort(int32_t port) { m_server_port = port; }
    // Opens the media file of the lecture server, or the name itself while none is set.
    void OpenMediaFile(const std::string& name);
    int32_t MediaItem() const { return m_media_item; }
    // Keeps the item and opens it from the lecture server when one is set.
    void SetMediaItem(int32_t item);
    // Kept for the page; it changes nothing in playing.
    int32_t AccessMode() const { return m_access_mode; }
    void SetAccessMode(int32_t mode) { m_access_mode = mode; }

    // How long opening and reading may wait, for what is opened from now on.
    void SetInputLimits(const InputLimits& limits) { m_input_limits = limits; }
    const std::string& MediaName() const { return m_media_name; }
    // Reads the SAMI captions; an empty name drops them. A file that cannot be read is reported as
    // a status text and shows no captions.
    void OpenCaptions(const std::string& name);
    const std::string& CaptionName() const { return m_caption_name; }

    // Whether opening a media goes on where the learner left it; on at first.
    bool Resume() const { return m_resume; }
    void SetResume(bool resume) { m_resume = resume; }

    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    int32_t PlayState() const { return static_cast<int32_t>(m_playback.state()); }

    int64_t PositionMs() const { return m_playback.position_ms(); }
    void SetPositionMs(int64_t ms);
    int64_t DurationMs() const { return m_playback.length_ms(); }
    double Rate() const { return m_rate.rate(); }
    // Plays at the rate (0.5..8.0 on the 0.1 grid) from now on, exactly as the speed filter plays
    // it (PlaybackRate). Throws tuvi::base::Error, changing nothing, for a rate off the grid.
    void SetRate(double rate);

    // Its setters reach the sound at once.
    PlayerVolume& Volume() { return m_volume; }

    bool FullScreen() const { return m_full_screen; }
    void SetFullScreen(bool full_screen);
    void ToggleCaption();

    // Opens (or creates) the frame block and mutex `key` that PlaceBookmark writes. A key no block
    // can have (empty, or holding a separator) is a status, never an error: the page's init script
    // goes on and the lecture plays; bookmarks are refused.
    void InitBookmark(const std::string& key);
    // Places the picture showing, with its media time, into the frame block and reports
    // on_bookmark. When another program keeps the block's mutex too long the bookmark is given up
    // with a status text instead. Throws tuvi::base::Error when no usable block was named (saying
    // why) or no picture shows yet.
    void PlaceBookmark();

    // Opens a segment to record at the position showing, its file named after `key` (the lecture's
    // ContentsKey); refusals and failures come as status texts.
    void StartRecording(RecordKind kind, const std::string& key);
    // Ends the open segment at the position showing; its file is written off the UI thread.
    void StopRecording();
    SegmentRecording& Recording() { return m_recording; }

    std::function<void(int64_t ms)> on_position;
    std::function<void(int64_t ms)> on_duration;
    std::function<void(int32_t state)> on_play_state;
    // UTF-8.
    std::function<void(const std::string& text)> on_status;
    std::function<void(bool full_screen)> on_full_screen;
    std::function<void()> on_bookmark;

    ui::Image& Screen;
    ui::Label& CaptionLabel;
    ui::Timer& FrameTimer;

    // How often the playback moves on: a little faster than 25 pictures a second, so no picture
    // is shown late by more than a frame.
    static constexpr int frame_interval_ms = 20;
    // How often the position is reported while playing: what a transport bar needs, no more.
    static constexpr int64_t position_report_ms = 500;
    // How often the position is kept while playing: a crash or a killed process loses no more.
    static constexpr int64_t resume_keep_ms = 5000;

private:
    void OpenNamed(const std::string& name, const std::function<MediaLocation()>& locate);
    // Both ServerIP and ServerPort are set: MediaFile and MediaItem name the lecture server's media.
    bool Streamed() const;
    void MediaOpened();
    // The reason in code page 949.
    void CannotOpen(const std::string& reason);
    void FrameTimerTimer();
    void PlaybackStateChange(mediaplayer::PlayState state);
    void ShowPicture();
    void ShowCaption();
    void ReportPosition();
    void Status(const std::string& text);
    void OpenSound();
    void ShowFullScreen(bool full_screen);
    // Keeps the position of the open media for the next open.
    void KeepPosition();
    void PlaceCaption();
    void FormKeyDown(ui::KeyCode& key, ui::ShiftState shift);

    Playback m_playback;
    PlaybackRate m_rate;
    std::unique_ptr<SoundGraph> m_sound;
    // Held from initBookmark on, so that block and mutex live until the player goes, whoever reads
    // them meanwhile.
    std::unique_ptr<contracts::FrameBlockWriter> m_bookmark_frame;
    // Why the key given to InitBookmark names no block (code page 949); empty when it does.
    std::string m_bookmark_refusal;
    SamiCaptions m_captions;
    // The caption the label shows, as an index into m_captions; nothing when it shows none.
    std::optional<size_t> m_caption_on_screen;
    SegmentRecording m_recording;
    PlayerVolume m_volume;
    InputLimits m_input_limits;
    std::string m_media_name;
    // The open media as located (media_key): what a recorder opens again and what names its resume
    // position.
    std::string m_media_key;
    std::string m_caption_name;
    std::string m_server_ip;
    int32_t m_server_port { 0 };
    int32_t m_media_item { 0 };
    int32_t m_access_mode { 0 };
    bool m_full_screen { false };
    bool m_captions_shown { true };
    int64_t m_last_report_ms { -1 };
    ResumeStore m_resume_store;
    bool m_resume { true };
    int64_t m_last_kept_ms { -1 };
    // While a media opens, its first seeks are no position the learner left.
    bool m_opening { false };
};

}
