/*
 * Builds the player window, with a stretched picture, a caption line and a frame timer, and wires
 * it to the playback, rate, volume, sound, recording, resume and bookmark helpers. Every open goes
 * through OpenNamed, which closes the old media and starts a new open. Playback then calls
 * MediaOpened, which resumes, reports the duration and starts the sound, or CannotOpen, which
 * reports why. The frame timer drives the clock: each tick follows the rate, advances playback and
 * updates the caption. It also reports and stores the position at set media-time intervals.
 * Reports reach the page only through the on_ callbacks.
 */
#include "TuviMediaPlayer/form.h"

#include "TuviMediaPlayer/media_name.h"
#include "TuviMediaPlayer/sound_graph.h"
#include "contracts/frame_block.h"
#include "platform/base/error.h"
#include "platform/base/file_bytes.h"
#include "platform/base/format.h"
#include "platform/base/text.h"
#include "platform/loop/loop.h"
#include "platform/ui/full_screen.h"
#include "platform/ui/handler.h"

#include <string_view>

namespace tuvi::mediaplayer {

namespace {

constexpr int k_design_width = 320;
constexpr int k_design_height = 240;
constexpr int k_caption_height = 40;
constexpr int k_caption_font_height = -18;
// Room in the frame block for a picture of up to 3840 x 2160; shared memory takes pages only where
// they are written, so a smaller lecture costs only its own size.
constexpr int k_bookmark_max_width = 3840;
constexpr int k_bookmark_max_height = 2160;

// Status texts of the player, as the player control shows them in its status line.
constexpr const char* k_ready_text = "재생 준비 완료";              // ready to play
constexpr const char* k_resume_text = "이어보기: %s부터";            // going on from ...
constexpr const char* k_cannot_open_text = "파일을 열 수 없습니다: "; // cannot open the file:
constexpr const char* k_broken_text = "재생 오류: ";                 // playback error:
constexpr const char* k_no_sound_text = "소리를 낼 수 없습니다: ";     // cannot play the sound:
// The pictures follow the rate but the sound cannot: no speed filter is registered, or the rate
// block could not be made.
constexpr const char* k_sound_unstretched_text = "속도 조절 필터가 없어 소리는 보통 속도로 재생됩니다";
// The lecture's key names no frame block (empty, or with a separator): it plays without bookmarks.
constexpr const char* k_no_bookmarks_text = "책갈피를 쓸 수 없습니다: "; // bookmarks cannot be taken:
constexpr const char* k_connecting_text = "서버에 연결하는 중: "; // connecting to the server:
// Buffering, with how full the buffer is: "버퍼링 중 (40%)".
constexpr const char* k_buffering_text = "버퍼링 중";
// Another program keeps the frame block's mutex: the bookmark is given up rather than the page frozen.
constexpr const char* k_bookmark_block_held_text = "다른 프로그램이 책갈피 그림 자리를 잡고 있어 책갈피를 건너뜁니다";

// "12:34", or "1:02:03" from an hour on.
std::string clock_text(int64_t ms)
{
    int64_t seconds = ms / 1000;
    // Minutes and seconds under an hour, hours above. For example, 754000 ms gives 12:34 and
    // 3723000 ms gives 1:02:03.
    if (seconds < 3600)
        return base::format("%02lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    return base::format("%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
        static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}

}

TMediaPlayerForm::TMediaPlayerForm()
    : Screen(ui::create<ui::Image>(*this))
    , CaptionLabel(ui::create<ui::Label>(*this))
    , FrameTimer(ui::create<ui::Timer>(*this))
    , m_playback(loop::Loop::current().clock())
    , m_rate(m_playback)
{
    set_caption("TuviMediaPlayer");
    set_client_width(k_design_width);
    set_client_height(k_design_height);
    set_color(ui::clBlack);

    CaptionLabel.set_name("CaptionLabel");
    CaptionLabel.set_parent(this);
    CaptionLabel.set_auto_size(false);
    CaptionLabel.set_height(k_caption_height);
    CaptionLabel.set_align(ui::alBottom);
    CaptionLabel.set_alignment(ui::taCenter);
    CaptionLabel.set_color(ui::clBlack);
    CaptionLabel.set_transparent(true);
    ui::Font font = CaptionLabel.font();
    font.set_color(ui::clWhite);
    font.set_height(k_caption_font_height);
    font.set_style(ui::fsBold);
    CaptionLabel.set_font(font);

    Screen.set_name("Screen");
    Screen.set_parent(this);
    Screen.set_align(ui::alClient);
    Screen.set_stretch(true);
    Screen.set_proportional(true);

    set_key_preview(true);
    on_key_down = [this](ui::KeyCode& key, ui::ShiftState shift) { FormKeyDown(key, shift); };
    on_resize = [this] { PlaceCaption(); };

    FrameTimer.set_name("FrameTimer");
    FrameTimer.set_enabled(false);
    FrameTimer.set_interval(frame_interval_ms);
    FrameTimer.on_timer = [this] { FrameTimerTimer(); };

    m_playback.on_picture_changed = [this] { ShowPicture(); };
    m_playback.on_state_changed = [this](mediaplayer::PlayState state) { PlaybackStateChange(state); };
    m_playback.on_status = [this](const std::string& text) { Status(k_broken_text + text); };
    m_playback.on_opened = [this] { MediaOpened(); };
    m_playback.on_open_failed = [this](const std::string& reason) { CannotOpen(reason); };
    m_playback.on_buffering = [this](int percent) {
        Status(std::string(k_buffering_text) + " (" + std::to_string(percent) + "%)");
    };
    m_recording.on_status = [this](const std::string& text) { Status(text); };
    // Chunks reach a sound graph only while one exists; with no sound, or after it failed to open,
    // they are dropped and the pictures play on.
    m_playback.on_sound = [this](const AudioChunk& chunk) {
        if (m_sound)
            m_sound->queue(chunk);
    };
    // A gain change reaches a graph that exists now; OpenSound gives a new graph the current gain.
    m_volume.on_gain = [this](double gain) {
        if (m_sound)
            m_sound->set_gain(gain);
    };
}

TMediaPlayerForm::~TMediaPlayerForm()
{
    // Stores the resume position while playback can still give it, then leaves full screen through
    // the service if it was entered.
    KeepPosition();
    if (m_full_screen)
        if (ui::FullScreenService* service = ui::full_screen_service())
            service->leave(*this);
}

void TMediaPlayerForm::OpenMedia(const std::string& name)
{
    OpenNamed(name, [&] { return locate_media(name); });
}

void TMediaPlayerForm::OpenServerMedia(const std::string& host, int32_t port, const std::string& media_file)
{
    // A name that carries an item number above 0 opens by item URL; any other name opens by the
    // server's file path.
    OpenNamed(media_file, [&] {
        int32_t item = streaming_name_item(media_file);
        std::string url = item > 0 ? server_item_url(host, port, item)
                                   : server_file_url(host, port, streaming_name_path(media_file));
        return locate_media(url);
    });
}

void TMediaPlayerForm::OpenServerItem(const std::string& host, int32_t port, int32_t item)
{
    OpenNamed("item " + std::to_string(item), [&] { return locate_media(server_item_url(host, port, item)); });
}

void TMediaPlayerForm::OpenMediaFile(const std::string& name)
{
    // Streaming needs both a server IP and a non-zero port; otherwise the name is taken as local.
    if (Streamed())
        OpenServerMedia(m_server_ip, m_server_port, name);
    else
        OpenMedia(name);
}

void TMediaPlayerForm::SetMediaItem(int32_t item)
{
    // The item is stored either way but only opened while streaming.
    m_media_item = item;
    if (Streamed())
        OpenServerItem(m_server_ip, m_server_port, item);
}

bool TMediaPlayerForm::Streamed() const { return !m_server_ip.empty() && m_server_port != 0; }

void TMediaPlayerForm::OpenNamed(const std::string& name, const std::function<MediaLocation()>& locate)
{
    // The old media's position is stored and its recording segment ended first, since both read
    // PositionMs from the still-open playback.
    KeepPosition();
    m_recording.end(PositionMs(), SegmentEnd::MediaClosed);
    m_sound.reset();
    m_playback.close();
    FrameTimer.set_enabled(false);
    Screen.set_picture({});
    m_media_name = name;
    // The -1 markers make the new media report and store its position on the first playing tick.
    m_last_report_ms = -1;
    m_last_kept_ms = -1;
    // An empty name only closes what was open.
    if (name.empty())
        return;
    MediaLocation location;
    try {
        location = locate();
    } catch (const base::Error& error) {
        CannotOpen(error.utf8());
        return;
    }
    m_media_key = media_key(location);
    // m_opening stops KeepPosition from storing positions of half-open media until MediaOpened or
    // CannotOpen clears it.
    m_opening = true;
    if (location.remote)
        Status(k_connecting_text + location.url);
    m_playback.open(location, m_input_limits);
    // The timer runs only if playback reports the media open after open().
    FrameTimer.set_enabled(m_playback.is_open());
}

void TMediaPlayerForm::MediaOpened()
{
    // Read before the first seek, whose report would keep the start in its place.
    std::optional<int64_t> resume = m_resume ? m_resume_store.position(m_media_key, DurationMs()) : std::nullopt;
    m_rate.open_block();
    m_rate.follow();
    if (on_duration)
        on_duration(DurationMs());
    if (resume) {
        // The seek also reports the position, so the page sees the resume point at once.
        SetPositionMs(*resume);
        Status(base::format(k_resume_text, clock_text(*resume).c_str()));
    } else {
        Status(k_ready_text);
    }
    OpenSound();
    // Cleared only now, so a state change during the resume seek cannot store the start over the
    // saved position.
    m_opening = false;
}

void TMediaPlayerForm::KeepPosition()
{
    // Nothing is stored with resume off, with no media open, or while opening.
    if (!m_resume || !m_playback.is_open() || m_opening)
        return;
    m_last_kept_ms = PositionMs();
    m_resume_store.remember(m_media_key, m_last_kept_ms, DurationMs());
}

void TMediaPlayerForm::CannotOpen(const std::string& reason)
{
    m_opening = false;
    FrameTimer.set_enabled(false);
    Status(k_cannot_open_text + reason);
    // Reports NotStarted so the page's state matches a player with no media.
    if (on_play_state)
        on_play_state(static_cast<int32_t>(mediaplayer::PlayState::NotStarted));
}

// A file whose sound cannot be played still shows its pictures.
void TMediaPlayerForm::OpenSound()
{
    std::optional<AudioFormat> format = m_playback.audio_format();
    if (!format)
        return;
    try {
        m_sound = std::make_unique<SoundGraph>(*format);
        // If building the graph throws, m_sound stays null, which every sound path checks.
        m_sound->set_gain(m_volume.gain());
    } catch (const base::Error& error) {
        Status(k_no_sound_text + error.utf8());
    }
}

void TMediaPlayerForm::OpenCaptions(const std::string& name)
{
    m_caption_name = name;
    // With the label emptied and the remembered index reset, nullopt again means an empty label,
    // so ShowCaption's shortcut below stays right.
    m_captions = {};
    m_caption_on_screen.reset();
    CaptionLabel.set_caption("");
    if (!name.empty()) {
        try {
            // The caption name is resolved like a media name and read whole; a failed read leaves
            // the captions empty and only sets a status.
            std::vector<uint8_t> bytes = base::read_file_bytes(media_name_for_message(locate_media(name)));
            m_captions = SamiCaptions::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        } catch (const base::Error& error) {
            Status(k_cannot_open_text + error.utf8());
        }
    }
    ShowCaption();
}

void TMediaPlayerForm::Play()
{
    m_playback.play();
}

void TMediaPlayerForm::Pause()
{
    m_playback.pause();
}

void TMediaPlayerForm::PlayPause()
{
    // Any state but Playing, including stopped or paused, leads to play.
    if (m_playback.state() == mediaplayer::PlayState::Playing)
        Pause();
    else
        Play();
}

void TMediaPlayerForm::Stop()
{
    // The segment ends at the position playback held before stopping.
    m_recording.end(PositionMs(), SegmentEnd::Asked);
    m_playback.stop();
    // Sound already queued in the graph is dropped so it does not play after a stop or seek.
    if (m_sound)
        m_sound->clear();
    ReportPosition();
}

void TMediaPlayerForm::SetPositionMs(int64_t ms)
{
    // A seek before the media is open is ignored.
    if (!m_playback.is_open())
        return;
    m_recording.end(PositionMs(), SegmentEnd::Seek);
    m_playback.seek(ms);
    if (m_sound)
        m_sound->clear();
    ShowCaption();
    ReportPosition();
}

void TMediaPlayerForm::SetRate(double rate)
{
    // The rate is snapped to PlaybackRate's grid first, so a recording segment ends only when the
    // played rate really changes. Two requests snapping to the same value leave it alone.
    const double played = PlaybackRate::on_grid(rate);
    if (played != m_rate.rate())
        m_recording.end(PositionMs(), SegmentEnd::SpeedChange);
    m_rate.set(played);
    // Warns only when a graph exists, it cannot follow the rate, and the rate is not normal speed.
    if (m_sound && !m_rate.sound_follows(*m_sound) && played != 1.0)
        Status(k_sound_unstretched_text);
}

void TMediaPlayerForm::SetFullScreen(bool full_screen)
{
    if (full_screen != m_full_screen) {
        m_full_screen = full_screen;
        ShowFullScreen(full_screen);
    }
    // The event is raised even when nothing changed, so the page always learns the state it asked
    // for.
    if (on_full_screen)
        on_full_screen(full_screen);
}

// In full screen the caption line lies over the picture's bottom instead of taking room from it,
// so that a picture of the screen's aspect fills the screen.
void TMediaPlayerForm::ShowFullScreen(bool full_screen)
{
    CaptionLabel.set_align(full_screen ? ui::alNone : ui::alBottom);
    ui::FullScreenService* service = ui::full_screen_service();
    if (service && full_screen)
        service->enter(*this);
    else if (service)
        service->leave(*this);
    PlaceCaption();
}

void TMediaPlayerForm::PlaceCaption()
{
    // Outside full screen, the label's bottom alignment places it.
    if (!m_full_screen)
        return;
    // For example, a 1080-pixel-high form puts the label at y 1040, 40 high and full width.
    CaptionLabel.set_bounds(0, height() - k_caption_height, width(), k_caption_height);
    CaptionLabel.bring_to_front();
}

// Full screen takes the keys first: Escape and F leave it (F, which the player control's shortcut
// sends as a toggle, would only set full screen again through Windows Media Player's DisplaySize).
void TMediaPlayerForm::FormKeyDown(ui::KeyCode& key, ui::ShiftState)
{
    if ((key != ui::VK_ESCAPE && key != 'F') || !m_full_screen)
        return;
    // Zeroing the key marks it handled before full screen is left.
    key = 0;
    SetFullScreen(false);
}

void TMediaPlayerForm::ToggleCaption()
{
    m_captions_shown = !m_captions_shown;
    ShowCaption();
}

void TMediaPlayerForm::InitBookmark(const std::string& key)
{
    // The old block and refusal are cleared first, so a key that fails leaves no earlier lecture's
    // block in use.
    m_bookmark_frame.reset();
    m_bookmark_refusal.clear();
    try {
        m_bookmark_frame = std::make_unique<contracts::FrameBlockWriter>(key, k_bookmark_max_width, k_bookmark_max_height);
    } catch (const base::Error& error) {
        m_bookmark_refusal = error.utf8();
        Status(k_no_bookmarks_text + m_bookmark_refusal);
    }
}

void TMediaPlayerForm::PlaceBookmark()
{
    // The refusal is checked first, so the caller learns why the key failed rather than only that
    // no block exists.
    if (!m_bookmark_refusal.empty())
        throw base::Error("the lecture cannot take bookmarks: " + m_bookmark_refusal);
    if (!m_bookmark_frame)
        throw base::Error("the player has no bookmark frame block: call initBookmark with the lecture's key first");
    const VideoFrame* picture = m_playback.picture();
    if (!picture)
        throw base::Error("the player shows no picture to bookmark yet");
    if (!m_bookmark_frame->place(image::Bitmap(picture->width, picture->height, picture->rgb),
            static_cast<uint32_t>(picture->time_ms))) {
        Status(k_bookmark_block_held_text);
        return;
    }
    // on_bookmark is raised only after the picture and its time are in the block, so the reader
    // finds them there.
    if (on_bookmark)
        on_bookmark();
}

void TMediaPlayerForm::StartRecording(RecordKind kind, const std::string& key)
{
    // An empty media key is passed when nothing is open.
    m_recording.start(kind, key, m_playback.is_open() ? m_media_key : std::string(), PositionMs());
}

void TMediaPlayerForm::StopRecording()
{
    m_recording.end(PositionMs(), SegmentEnd::Asked);
}

void TMediaPlayerForm::FrameTimerTimer()
{
    m_rate.follow();
    m_playback.advance();
    // The caption is chosen at the position just advanced to.
    ShowCaption();
    if (m_playback.state() != mediaplayer::PlayState::Playing)
        return;
    // Reports and stores are paced by media time, not wall time: each follows once playback has
    // moved the set interval past the last one.
    if (PositionMs() - m_last_report_ms >= position_report_ms)
        ReportPosition();
    // A -1 from opening makes the first playing tick store a position.
    if (m_last_kept_ms < 0 || PositionMs() - m_last_kept_ms >= resume_keep_ms)
        KeepPosition();
}

void TMediaPlayerForm::PlaybackStateChange(mediaplayer::PlayState state)
{
    bool playing = state == mediaplayer::PlayState::Playing;
    // A Stopped state ends any open recording segment as LectureEnd.
    if (state == mediaplayer::PlayState::Stopped)
        m_recording.end(PositionMs(), SegmentEnd::LectureEnd);
    if (m_sound)
        m_sound->set_playing(playing);
    // Any non-playing state reports and stores the position at once, since the timer does both
    // only while playing.
    if (!playing) {
        ReportPosition();
        KeepPosition();
    }
    if (on_play_state)
        on_play_state(static_cast<int32_t>(state));
}

void TMediaPlayerForm::ShowPicture()
{
    const VideoFrame* picture = m_playback.picture();
    if (picture)
        Screen.set_picture(image::Bitmap(picture->width, picture->height, picture->rgb));
}

void TMediaPlayerForm::ShowCaption()
{
    // Called on every frame: the label (and the layout of its text) changes only with the caption.
    std::optional<size_t> index = m_captions_shown ? m_captions.index_at(PositionMs()) : std::nullopt;
    // nullopt compares too, so hidden captions and a gap between captions both leave one empty
    // label, set once.
    if (index == m_caption_on_screen)
        return;
    m_caption_on_screen = index;
    // Caption text is converted from UTF-8 to ANSI before the label gets it.
    CaptionLabel.set_caption(index ? base::utf8_to_ansi(m_captions.captions()[*index].text) : std::string());
}

void TMediaPlayerForm::ReportPosition()
{
    // Recording the reported position restarts the interval that FrameTimerTimer measures.
    m_last_report_ms = PositionMs();
    if (on_position)
        on_position(m_last_report_ms);
}

void TMediaPlayerForm::Status(const std::string& text)
{
    if (on_status)
        on_status(text);
}

}
