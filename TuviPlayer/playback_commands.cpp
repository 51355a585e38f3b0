// The commands of the player control and the statements they send: play, pause, stop, full
// screen, speed, position, mute, captions, and the status texts of the play states.

#include "TuviPlayer/TuviPlayer.h"

#include "TuviPlayer/number_text.h"
#include "TuviPlayer/player_texts.h"
#include "TuviPlayer/script_text.h"

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/ui/dialogs.h"

#include <algorithm>
#include <optional>

namespace tuvi::player {

namespace {

constexpr int k_playing = 2;
constexpr int k_paused = 3;
constexpr int k_stopped = 5;
constexpr float k_fastest_speed = 5.0f;

// The status text of a play state, or null for the states that change no text (0, 1 and unknown).
const char* status_text(int32_t state)
{
    switch (state) {
    case k_playing:
        return text::k_playing;
    case k_paused:
    case 4:
        return text::k_paused;
    case k_stopped:
        return text::k_stopped;
    case 6:
    case 7:
        return text::k_seeking;
    }
    return nullptr;
}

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
    if (m_play_state == k_playing)
        return;
    ExecScript(kinoplay() ? "Kinoplay.PlayPause(0);" : "WMPPlayer.Play();");
}

void TTuviPlayerLibrary::Pause()
{
    if (m_play_state == k_paused)
        return;
    // Kinoplay has one toggle for both; the state guards keep a second Play from pausing.
    ExecScript(kinoplay() ? "Kinoplay.PlayPause(0);" : "WMPPlayer.Pause();");
}

void TTuviPlayerLibrary::Stop()
{
    if (m_play_state == 0 || m_play_state == 1 || m_play_state == k_stopped)
        return;
    ExecScript(kinoplay() ? "Kinoplay.Stop();\r\nsetSpeed(0);" : "WMPPlayer.Stop();\r\nsetSpeed(0);");
}

void TTuviPlayerLibrary::ToggleFullScreen()
{
    ExecScript(kinoplay() ? "Kinoplay.ToggleFullScreen();" : "WMPPlayer.DisplaySize = 3;");
}

void TTuviPlayerLibrary::ChangeSpeed(int32_t n1, float n2)
{
    if (n1 == 0) {
        float speed = std::clamp(n2, -k_fastest_speed, k_fastest_speed);
        int32_t whole = speed_as_integer(speed);
        if (speed >= 0.0f && speed < k_fastest_speed)
            return SelectSpeed(whole);
        show_speed_faces(-1);
        m_play_speed = whole;
        ExecScript("setSpeed(" + real_text(speed) + ");");
    } else if (n1 == 1) {
        if (m_record_mode > 0)
            return refuse_while_recording(text::k_no_scan_while_recording);
        int32_t whole = speed_as_integer(n2);
        show_speed_faces(0);
        m_play_speed = whole;
        ExecScript("setScanSpeed(" + real_text(n2) + ");");
    }
}

void TTuviPlayerLibrary::ToggleCaption() { ExecScript("ToggleCaption();"); }

void TTuviPlayerLibrary::WriteMute(int32_t mute)
{
    m_mute = mute;
    ExecScript(kinoplay() ? "Kinoplay.ToggleMute();" : "WMPPlayer.Mute=" + std::to_string(mute) + ";");
}

void TTuviPlayerLibrary::WriteSAMIFileName(std::string url)
{
    m_sami_file_name = std::move(url);
    std::string literal = quoted_literal(m_sami_file_name);
    ExecScript(kinoplay() ? "Kinoplay.WebScriptURL=" + literal + ";" : "WMPPlayer.SAMIFileName=" + literal + ";");
}

void TTuviPlayerLibrary::WriteVolume(int32_t percent)
{
    int64_t volume = int64_t(percent) * 100;
    SetVolumeLevel(int32_t(std::clamp<int64_t>(volume, INT32_MIN, INT32_MAX)));
}

void TTuviPlayerLibrary::WriteCurrentPosition(int32_t position_ms)
{
    m_current_position = position_ms;
    ExecScript(kinoplay() ? "Kinoplay.SetPosition(" + std::to_string(position_ms) + ");\r\nsetSpeed(playSpeed);"
                          : "WMPPlayer.CurrentPosition=" + std::to_string(position_ms / 1000) + ";");
}

void TTuviPlayerLibrary::SeekTo(int32_t position_ms)
{
    ShowPosition(position_ms);
    ExecScript(kinoplay() ? "Kinoplay.SetPosition(" + std::to_string(position_ms) + ");"
                          : "WMPPlayer.CurrentPosition=" + std::to_string(position_ms / 1000) + ";");
}

void TTuviPlayerLibrary::SelectSpeed(int index)
{
    show_speed_faces(index);
    m_play_speed = index;
    ExecScript("setSpeed(" + std::to_string(index) + ");");
}

void TTuviPlayerLibrary::ResetSpeed()
{
    show_speed_faces(0);
    m_play_speed = 0;
    ExecScript("setSpeed(0);");
}

void TTuviPlayerLibrary::ApplyMute()
{
    Speaker.assign_picture(m_mute == 1 ? mute_on : mute_off);
    ExecScript(kinoplay() ? "Kinoplay.ToggleMute();" : "WMPPlayer.Mute=" + std::to_string(m_mute) + ";");
}

void TTuviPlayerLibrary::SetPlayStateValue(int32_t state)
{
    m_play_state = state;
    const char* status = status_text(state);
    if (!status)
        return;
    if (state == k_stopped) {
        // A stop ends any recording, and its text tells of none.
        m_record_mode = 0;
        PostEvent(MediaEventKind, state, status);
        ResetSpeed();
        SeekTo(0);
    } else {
        PostEvent(MediaEventKind, state, status + recording_suffix());
    }
    UsageTimer.set_enabled(state == k_playing);
}

std::string TTuviPlayerLibrary::recording_suffix() const
{
    if (m_record_mode == 1)
        return text::k_recording_mp3;
    if (m_record_mode == 2)
        return text::k_recording_vod;
    return "";
}

void TTuviPlayerLibrary::show_speed_faces(int selected)
{
    for (int i = 0; i < 5; ++i)
        spimg[i]->assign_picture(i == selected ? *otmp[i] : *ntmp[i]);
}

void TTuviPlayerLibrary::refuse_while_recording(const char* message)
{
    ui::message_box(message, text::k_caption, ui::MessageIcon::information, ui::MessageButtons::ok);
}

void TTuviPlayerLibrary::UsageTimerTimer()
{
    UsageTimer.set_tag(UsageTimer.tag() + 2);
    m_use_time = UsageTimer.tag();
}

}
