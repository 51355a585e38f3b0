// The commands of the player control and the statements they send: play, pause, stop, full
// screen, speed, position, mute, captions, and the status texts of the play states.

#include "TuviPlayer/TuviPlayer.h"

#include "TuviPlayer/player_statements.h"
#include "TuviPlayer/player_texts.h"
#include "TuviPlayer/script_text.h"

#include "contracts/number_text.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/ui/dialogs.h"

#include <algorithm>
#include <optional>

namespace tuvi::player {

using contracts::truncate_to_int32;

namespace {

// Upper bound of the rate clamp; a rate at or above it, or below zero, skips the speed buttons.
constexpr float k_fastest_speed = 5.0f;
// spimg, otmp and ntmp are indexed 0..4 by show_speed_faces.
constexpr int k_speed_buttons = 5;

// Truncates rather than rounds, so 2.7 gives 2; throws with the allowed range when the value has
// no 32-bit truncation.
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

void TTuviPlayerLibrary::Play()
{
    // The guard reads the state the page last reported, so a Play sent but not yet reported can be
    // sent again.
    if (m_model.play_state() == PlayState::Playing)
        return;
    ExecScript(statement::play(m_model.back_end()));
}

void TTuviPlayerLibrary::Pause()
{
    if (m_model.play_state() == PlayState::Paused)
        return;
    ExecScript(statement::pause(m_model.back_end()));
}

void TTuviPlayerLibrary::Stop()
{
    // can_stop is false for NotStarted, Ready and Stopped.
    if (!m_model.can_stop())
        return;
    ExecScript(statement::stop(m_model.back_end()));
}

void TTuviPlayerLibrary::ToggleFullScreen() { ExecScript(statement::toggle_full_screen(m_model.back_end())); }

void TTuviPlayerLibrary::ChangeSpeed(int32_t n1, float n2)
{
    // For example n2 2.0 selects button 2, n2 7 is clamped to 5 and sent as a rate, and NaN passes
    // the clamp and throws before anything changes.
    if (n1 == 0) {
        float speed = std::clamp(n2, -k_fastest_speed, k_fastest_speed);
        int32_t whole = speed_as_integer(speed);
        if (speed >= 0.0f && speed < k_fastest_speed)
            return SelectSpeed(whole);
        // -1 matches no index, so every button shows its ntmp face.
        show_speed_faces(-1);
        m_model.set_play_speed(whole);
        ExecScript(statement::speed(double(speed)));
    } else if (n1 == 1) {
        // Scanning is refused with a message box, changing nothing.
        if (m_model.recording())
            return refuse_while_recording(text::k_no_scan_while_recording);
        // The scan rate is not clamped, and it throws before the faces or the model change.
        int32_t whole = speed_as_integer(n2);
        show_speed_faces(0);
        m_model.set_play_speed(whole);
        ExecScript(statement::scan_speed(n2));
    }
}

void TTuviPlayerLibrary::ToggleCaption() { ExecScript(statement::toggle_caption()); }

void TTuviPlayerLibrary::WriteMute(int32_t mute)
{
    m_model.set_mute(mute);
    ExecScript(statement::mute(m_model.back_end(), mute));
}

void TTuviPlayerLibrary::WriteSAMIFileName(std::string url)
{
    m_model.set_sami_file_name(std::move(url));
    ExecScript(statement::caption_file(m_model.back_end(), m_model.sami_file_name()));
}

void TTuviPlayerLibrary::WriteVolume(int32_t percent)
{
    // Widened before multiplying so a large percent cannot overflow; 50 becomes 5000.
    int64_t volume = int64_t(percent) * 100;
    SetVolumeLevel(int32_t(std::clamp<int64_t>(volume, INT32_MIN, INT32_MAX)));
}

void TTuviPlayerLibrary::WriteCurrentPosition(int32_t position_ms)
{
    // Stored as given, unclamped, unlike the position ShowPosition keeps.
    m_model.set_current_position(position_ms);
    ExecScript(statement::position(m_model.back_end(), position_ms));
}

void TTuviPlayerLibrary::SeekTo(int32_t position_ms)
{
    ShowPosition(position_ms);
    ExecScript(statement::seek(m_model.back_end(), position_ms));
}

void TTuviPlayerLibrary::SelectSpeed(int index)
{
    show_speed_faces(index);
    m_model.set_play_speed(index);
    ExecScript(statement::speed(int32_t(index)));
}

void TTuviPlayerLibrary::ResetSpeed() { SelectSpeed(0); }

void TTuviPlayerLibrary::ApplyMute()
{
    // Only a mute of exactly 1 shows mute_on.
    Speaker.assign_picture(m_model.mute() == 1 ? mute_on : mute_off);
    ExecScript(statement::mute(m_model.back_end(), m_model.mute()));
}

void TTuviPlayerLibrary::SetPlayStateValue(int32_t value)
{
    // Not checked; an unlisted state is stored, yields an empty status text and ends the handling
    // there.
    PlayState state = static_cast<PlayState>(value);
    m_model.set_play_state(state);
    // Cleared before the status text is built, so a stop text has no recording suffix.
    if (state == PlayState::Stopped)
        m_model.set_record_mode(RecordMode::RecordNone); // a stop ends any recording
    std::string status = m_model.status_text(state);
    if (status.empty())
        return;
    PostEvent(EventKind::MediaEventKind, value, status);
    if (state == PlayState::Stopped) {
        // A stop lights button 0 and rewinds both the knob and the page to 0.
        ResetSpeed();
        SeekTo(0);
    }
    UsageTimer.set_enabled(state == PlayState::Playing);
}

void TTuviPlayerLibrary::show_speed_faces(int selected)
{
    for (int i = 0; i < k_speed_buttons; ++i)
        spimg[i]->assign_picture(i == selected ? *otmp[i] : *ntmp[i]);
}

void TTuviPlayerLibrary::refuse_while_recording(const char* message)
{
    ui::message_box(message, text::k_caption, ui::MessageIcon::information, ui::MessageButtons::ok);
}

void TTuviPlayerLibrary::UsageTimerTimer()
{
    // The tag grows by 2 each tick and is copied into UseTime; SendInitScript resets it to 0.
    UsageTimer.set_tag(UsageTimer.tag() + 2);
    m_model.set_use_time(UsageTimer.tag());
}

}
