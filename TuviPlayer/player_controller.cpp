/*
 * Drives the player control apart from its form: commands, property writes and gestures become
 * statements that ExecScript hands to the page, but only once the page's event sender has
 * connected. What the page sends back arrives over the event server, is split into messages by the
 * channel and is applied to the model and the view. Events meant for the container are queued on
 * the channel and raised only from the event timer's tick. The constructor opens the server and
 * binds every socket and timer callback to a member handler capturing this. Recording is kept as
 * the model's mode, which the status texts and the scan refusal read.
 */
#include "TuviPlayer/player_controller.h"

#include "TuviPlayer/player_statements.h"
#include "TuviPlayer/player_texts.h"
#include "TuviPlayer/record_texts.h"
#include "TuviPlayer/script_text.h"
#include "TuviPlayer/video_settings.h"

#include "contracts/number_text.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/handler.h"

#include <algorithm>
#include <optional>

namespace tuvi::player {

using contracts::parse_integer;
using contracts::parse_real;
using contracts::truncate_to_int32;

namespace {

// Upper bound of the ChangeSpeed rate clamp; a rate at or above it, or below zero, lights no speed
// button.
constexpr float k_fastest_speed = 5.0f;
// Sent as the MediaEvent code with the full-screen value as text; RaiseEvent does not show that
// text, since it is at most two characters.
constexpr int32_t k_full_screen_code = 10; // MediaEvent's code for a full-screen report

// Throws before anything changes when the speed has no 32-bit truncation, for example NaN, which
// std::clamp passes through unchanged.
int32_t speed_as_integer(double speed)
{
    std::optional<int32_t> whole = truncate_to_int32(speed);
    if (!whole)
        throw base::Error(base::format("ChangeSpeed needs a speed that is a number between %d and %d, "
                                       "not %s.",
            INT32_MIN, INT32_MAX, real_text(speed).c_str()));
    return *whole;
}

}

PlayerController::PlayerController(PlayerView& view, PlayerTimers timers, int event_base_port)
    : m_view(view)
    , m_timers(timers)
{
    // open returns the port that actually opened, which may be above event_base_port;
    // WriteInitPlayerURL puts that port in the page address.
    m_model.set_event_port(m_channel.open(event_base_port));
    connect_channel();
}

void PlayerController::connect_channel()
{
    net::TcpServer& ServerSocket = m_channel.server();
    ServerSocket.on_client_connect = [this](net::ClientId client) { ServerSocketClientConnect(client); };
    ServerSocket.on_client_read = [this](net::ClientId client, std::string bytes) {
        ServerSocketClientRead(client, bytes);
    };
    // A disconnect only drops the client from the channel; the page stays marked connected.
    ServerSocket.on_client_disconnect = [this](net::ClientId client) { m_channel.forget(client); };
    ServerSocket.on_client_refused = [this](const std::string&) { ServerSocketClientRefused(); };
    // The event timer raises queued events, the usage timer counts playing time and the snapshot
    // timer serves picture bookmarks.
    m_timers.events.on_timer = [this] { Timer1Timer(); };
    m_timers.usage.on_timer = [this] { UsageTimerTimer(); };
    m_timers.snapshot.on_timer = [this] { SnapshotTimerTimer(); };
}

// Scripting the page.

void PlayerController::ExecScript(const std::string& statement)
{
    // Before the connection a statement is dropped without reaching on_exec_script either.
    if (!m_model.page_connected())
        return;
    ui::call_handler(on_exec_script, statement);
    m_view.run_in_page(statement);
}

void PlayerController::WriteInitPlayerURL(const std::string& url)
{
    // Appended even after a query of its own: the page looks for "InitPort=" wherever it stands.
    std::string address = url + "?InitPort=" + std::to_string(m_model.event_port());
    // For example url "p.html" with event port 5000 becomes "p.html?InitPort=5000", and that full
    // address is what the model keeps.
    m_view.navigate(address);
    m_model.set_init_player_url(std::move(address));
}

void PlayerController::SendInitScript()
{
    // Called right after the page is marked connected, so none of these statements is dropped.
    for (const std::string& script : statement::init(m_model))
        ExecScript(script);
    // Restarts the usage count that UsageTimerTimer adds to.
    m_timers.usage.set_tag(0);
}

void PlayerController::WPlayerBeforeNavigate2(const std::u16string&)
{
    // Cleared first so a Kinoplay navigation leaves no setting from an earlier WMPPlayer page.
    m_saved_vmr_overlay = -1;
    if (m_model.kinoplay())
        return;
    m_saved_vmr_overlay = keep_video_overlay_setting();
}

// Commands.

void PlayerController::Play()
{
    if (m_model.play_state() == PlayState::Playing)
        return;
    ExecScript(statement::play(m_model.back_end()));
}

void PlayerController::Pause()
{
    if (m_model.play_state() == PlayState::Paused)
        return;
    ExecScript(statement::pause(m_model.back_end()));
}

void PlayerController::Stop()
{
    if (!m_model.can_stop())
        return;
    ExecScript(statement::stop(m_model.back_end()));
}

void PlayerController::ToggleFullScreen() { ExecScript(statement::toggle_full_screen(m_model.back_end())); }

void PlayerController::ChangeSpeed(int32_t n1, float n2)
{
    if (n1 == 0) {
        // For example n2 2.0 selects button 2, n2 7 is clamped to 5 and sent as a rate with every
        // button unlit, and n2 -1.5 sends -1.5 and stores -1.
        float speed = std::clamp(n2, -k_fastest_speed, k_fastest_speed);
        int32_t whole = speed_as_integer(speed);
        if (speed >= 0.0f && speed < k_fastest_speed)
            return SelectSpeed(whole);
        m_view.show_speed(-1);
        m_model.set_play_speed(whole);
        ExecScript(statement::speed(double(speed)));
    } else if (n1 == 1) {
        // Scanning is refused during recording with a message box and no change to the model.
        if (m_model.recording())
            return refuse_while_recording(text::k_no_scan_while_recording);
        // The scan rate is not clamped; it throws before the faces or the model change.
        int32_t whole = speed_as_integer(n2);
        m_view.show_speed(0);
        m_model.set_play_speed(whole);
        ExecScript(statement::scan_speed(n2));
    }
}

void PlayerController::ToggleCaption() { ExecScript(statement::toggle_caption()); }

void PlayerController::WriteVolume(int32_t percent)
{
    // Widened before multiplying so a large percent cannot overflow; 50 becomes 5000, and
    // SetVolumeLevel then clamps to 0..MaxVolume.
    int64_t volume = int64_t(percent) * 100;
    SetVolumeLevel(int32_t(std::clamp<int64_t>(volume, INT32_MIN, INT32_MAX)));
}

// Gestures.

void PlayerController::SeekTo(int32_t position_ms)
{
    // The knob gets the clamped position, while the seek statement carries position_ms as given.
    ShowPosition(position_ms);
    ExecScript(statement::seek(m_model.back_end(), position_ms));
}

void PlayerController::ShowPosition(int32_t position_ms) { m_view.show_position(m_model.clamp_position(position_ms)); }

void PlayerController::SetVolumeLevel(int32_t volume)
{
    // The page receives both the clamped and the requested volume, and nothing at all while
    // show_volume reports false.
    int32_t stored = m_model.clamp_volume(volume);
    if (m_view.show_volume(stored))
        ExecScript(statement::volume(m_model.back_end(), stored, volume));
}

void PlayerController::SelectSpeed(int index)
{
    m_view.show_speed(index);
    m_model.set_play_speed(index);
    ExecScript(statement::speed(int32_t(index)));
}

void PlayerController::ToggleMute()
{
    // Any mute other than 0, for example 2, toggles to 0.
    m_model.toggle_mute();
    ApplyMute();
}

void PlayerController::ApplyMute()
{
    // Only a mute of exactly 1 shows the muted face.
    m_view.show_mute(m_model.mute() == 1);
    ExecScript(statement::mute(m_model.back_end(), m_model.mute()));
}

void PlayerController::refuse_while_recording(const char* message)
{
    ui::message_box(message, text::k_caption, ui::MessageIcon::information, ui::MessageButtons::ok);
}

// What the page reports.

void PlayerController::SetPlayStateValue(int32_t value)
{
    // The number is not checked; an unlisted state is stored, yields an empty status text and ends
    // the handling there.
    PlayState state = static_cast<PlayState>(value);
    m_model.set_play_state(state);
    // Cleared before the status text is built, so a stop text carries no recording suffix.
    if (state == PlayState::Stopped)
        m_model.set_record_mode(RecordMode::RecordNone); // a stop ends any recording
    std::string status = m_model.status_text(state);
    if (status.empty())
        return;
    PostEvent(EventKind::MediaEventKind, value, status);
    if (state == PlayState::Stopped) {
        ResetSpeed();
        SeekTo(0);
    }
    // The usage count runs only while the page reports Playing.
    m_timers.usage.set_enabled(state == PlayState::Playing);
}

void PlayerController::SetDurationValue(int32_t duration_ms)
{
    m_model.set_duration(duration_ms);
    m_view.show_duration(duration_ms);
}

void PlayerController::UsageTimerTimer()
{
    ui::Timer& usage = m_timers.usage;
    usage.set_tag(usage.tag() + 2);
    m_model.set_use_time(usage.tag());
}

void PlayerController::ServerSocketClientConnect(net::ClientId)
{
    // Marked connected before the init statements so ExecScript lets them through.
    m_model.set_page_connected();
    SendInitScript();
}

void PlayerController::ServerSocketClientRefused()
{
    // Pre-increment, so the first refused connection reports 1.
    m_view.show_status(base::format(text::k_foreign_peer_closed, ++m_foreign_peers));
}

void PlayerController::ServerSocketClientRead(net::ClientId client, const std::string& bytes)
{
    // Each message the channel returns for this chunk is handled in order; a chunk may yield none.
    for (const PageMessage& message : m_channel.read(client, bytes))
        HandleMessage(message);
}

void PlayerController::HandleMessage(const PageMessage& message)
{
    // A value that does not convert is noise on the wire; it is skipped and the next message read.
    const std::string& value = message.value;
    switch (message.code) {
    case contracts::wire::PositionMessage:
        // A position report is ignored while the user holds the knob, so a drag is not pulled
        // back.
        if (std::optional<int32_t> position = parse_integer(value); position && !m_view.knob_held())
            ShowPosition(*position);
        break;
    case contracts::wire::DurationMessage:
        // For example "1234.9" becomes 1234 ms; a length outside the 32-bit range is dropped.
        if (std::optional<double> duration = parse_real(value))
            if (std::optional<int32_t> whole = truncate_to_int32(*duration))
                SetDurationValue(*whole);
        break;
    case contracts::wire::PlayStateMessage:
        if (std::optional<int32_t> state = parse_integer(value))
            SetPlayStateValue(*state);
        break;
    case contracts::wire::StatusMessage:
        m_view.show_status(value);
        break;
    case contracts::wire::FullScreenMessage:
        if (std::optional<int32_t> full_screen = parse_integer(value)) {
            // Stored in the model and reported to the container as MediaEvent code 10.
            m_model.set_enable_full_screen(*full_screen);
            PostEvent(EventKind::MediaEventKind, k_full_screen_code, std::to_string(*full_screen));
        }
        break;
    case contracts::wire::BookmarkMessage:
        CaptureSnapshot();
        break;
    default:
        break;
    }
}

void PlayerController::PostEvent(EventKind kind, int32_t code, std::string text)
{
    m_channel.post(kind, code, std::move(text));
    // Events wait until the timer ticks, so no sink runs inside a command or a socket
    // notification.
    m_timers.events.set_enabled(true);
}

void PlayerController::Timer1Timer()
{
    // Disabled before the sinks run; a PostEvent made by a sink enables it again for a later tick.
    m_timers.events.set_enabled(false);
    // Copied before any sink runs, since a sink may destroy the controller and with it m_alive.
    std::weak_ptr<char> alive = m_alive;
    for (const PostedEvent& event : m_channel.take_posted()) {
        RaiseEvent(event);
        // A sink may release the control while it handles an event.
        if (alive.expired())
            return;
    }
}

void PlayerController::RaiseEvent(const PostedEvent& event)
{
    if (event.kind == EventKind::MediaEventKind) {
        std::weak_ptr<char> alive = m_alive;
        ui::call_handler(on_media_event, event.param1, event.param2);
        // Status texts show; a bare number such as the full-screen "1" does not.
        if (!alive.expired() && event.param2.size() > 2)
            m_view.show_status(event.param2);
    } else if (event.kind == EventKind::ScriptEventKind) {
        ui::call_handler(on_script_event, event.param1, event.param2);
    } else {
        // Every kind other than media and script events goes to the bookmark sink.
        ui::call_handler(on_bookmark_event, event.param1, event.param2);
    }
}

// Segment recording: the page records the sound or the video itself; the controller offers the
// choice, starts and stops the page's recording functions, and keeps the mode that shows in the
// status texts and refuses seeking meanwhile.

void PlayerController::Record(const std::string& param)
{
    if (m_model.recording()) {
        ui::message_box(text::k_mp3_running, text::k_mp3_caption, ui::MessageIcon::information,
            ui::MessageButtons::ok);
        return;
    }
    // An empty answer means the dialog was cancelled, and nothing is started.
    std::optional<RecordMode> mode = m_view.ask_record_mode();
    if (!mode)
        return;
    ExecScript(*mode == RecordMode::RecordMp3 ? statement::mp3_record(param) : statement::vod_record(param));
    m_model.set_record_mode(*mode);
}

void PlayerController::RecordStop()
{
    if (!m_model.recording())
        return;
    // Only an MP3 mode picks the MP3 texts; any other running mode gets the VOD texts.
    bool mp3 = m_model.record_mode() == RecordMode::RecordMp3;
    ui::Answer answer = ui::message_box(mp3 ? text::k_mp3_stop_question : text::k_vod_stop_question,
        mp3 ? text::k_mp3_caption : text::k_vod_caption, ui::MessageIcon::question, ui::MessageButtons::yes_no);
    // Any answer but Yes leaves the recording and its mode as they are.
    if (answer != ui::Answer::yes)
        return;
    ExecScript(statement::stop_record());
    m_model.set_record_mode(RecordMode::RecordNone);
    // Replays the current state so the status text loses its recording suffix and a new MediaEvent
    // is posted; a Stopped state also resets speed and rewinds.
    SetPlayStateValue(static_cast<int32_t>(m_model.play_state()));
}

}
