// The transport bar: the position bar and the volume bar with their knobs, the time labels, the
// mute and speed buttons, and the relayout that fits the bar to a new width. Mouse coordinates
// are relative to the hit region that reports them.

#include "TuviPlayer/TuviPlayer.h"

#include "TuviPlayer/player_statements.h"
#include "TuviPlayer/player_texts.h"
#include "TuviPlayer/time_text.h"

#include "platform/base/format.h"

#include <algorithm>
#include <cmath>

namespace tuvi::player {

namespace {

// Position_Label and DurationLabel stand this far left of the track's right cap.
constexpr int k_label_offset = 68;

// A zero-width bar keeps its factor at 0, which holds its knob still.
double per_pixel(double amount, int pixels) { return pixels > 0 ? amount / pixels : 0.0; }

// floor(x × factor), kept within 32 bits for presses far outside a bar of a long media.
int32_t pixels_to_units(int x, double per_pixel_factor)
{
    double units = std::floor(x * per_pixel_factor);
    return int32_t(std::clamp(units, double(INT32_MIN), double(INT32_MAX)));
}

// Where a knob's left edge goes for `value` on a track (left, width): centred on pixel
// ceil(value / factor) of the track, but never left of the track; centred on its end past it.
int knob_left(double value, double per_pixel_factor, int track_left, int track_width, int knob_width)
{
    double pixel = std::ceil(value / per_pixel_factor);
    int half = knob_width / 2;
    int left;
    if (pixel < 0)
        left = track_left;
    else if (pixel > track_width)
        left = track_left + track_width - half;
    else
        left = int(pixel) + track_left - half;
    return std::max(left, track_left);
}

bool strictly_inside(const ui::Control& control, int x, int y)
{
    return control.left() < x && x < control.left() + control.width() && control.top() < y
        && y < control.top() + control.height();
}

}

void TTuviPlayerLibrary::SetVolumeLevel(int32_t volume)
{
    int32_t stored = m_model.clamp_volume(volume);
    if (m_volume_per_pixel == 0.0)
        return;
    int left = knob_left(stored, m_volume_per_pixel, Volume_BG.left(), Volume_BG.width(), Volume_Btn.width());
    Volume_Btn.set_left(left);
    Volume_Track.set_width(left - Volume_BG.left());
    if (!m_suppress_volume_script)
        ExecScript(statement::volume(m_model.back_end(), stored, volume));
}

void TTuviPlayerLibrary::ShowPosition(int32_t position_ms)
{
    int32_t shown = m_model.clamp_position(position_ms);
    if (m_ms_per_pixel == 0.0)
        return;
    int left = knob_left(shown, m_ms_per_pixel, Position_BG.left(), Position_BG.width(),
        Position_Btn.width());
    Position_Btn.set_left(left);
    Position_Track.set_width(left - Position_Track.left());
    UpdateTimeLabels(shown);
}

void TTuviPlayerLibrary::SetDurationValue(int32_t duration_ms)
{
    m_model.set_duration(duration_ms);
    if (Position_BG.width() <= 0)
        return;
    m_ms_per_pixel = per_pixel(duration_ms, Position_Area.width());
    m_duration_text = duration_text(duration_ms);
    UpdateTimeLabels(m_model.current_position());
}

void TTuviPlayerLibrary::UpdateTimeLabels(int32_t position_ms)
{
    Position_Label.set_caption(position_text(position_ms));
    DurationLabel.set_caption(base::format("%s ", m_duration_text.c_str()));
}

void TTuviPlayerLibrary::UIPanelResize()
{
    m_suppress_volume_script = true;
    Volume_Btn.set_left(Volume_Track.left() + Volume_Track.width());
    m_volume_per_pixel = per_pixel(m_model.max_volume(), Volume_Area.width());
    SetVolumeLevel(m_model.volume());
    m_suppress_volume_script = false;

    Image3.set_left(TrackPanel.width() - Image3.width());
    Position_BG.set_width(TrackPanel.width() - UILeft.width() - Image2.width() - Image3.width());
    Position_Area.set_bounds(Position_BG.left(), Position_Area.top(), Position_BG.width(), Position_Area.height());
    Position_Track.set_left(Position_BG.left());
    Position_Track.set_width(0);
    Position_Btn.set_left(Position_Track.left() + Position_Track.width());
    m_ms_per_pixel = per_pixel(m_model.duration(), Position_Area.width());
    Position_Label.set_left(Image3.left() - k_label_offset);
    DurationLabel.set_left(Image3.left() + Position_Label.width() - k_label_offset);
    ShowPosition(m_model.current_position());
}

void TTuviPlayerLibrary::Position_AreaMouseDown(ui::MouseButton, ui::ShiftState, int x, int)
{
    if (m_model.play_state() != PlayState::Playing)
        return;
    if (m_model.recording())
        return refuse_while_recording(text::k_no_seek_while_recording);
    int track_x = x + Position_BG.left();
    if (Position_Btn.left() < track_x && track_x < Position_Btn.left() + Position_Btn.width()) {
        m_dragging = true;
        return;
    }
    SeekTo(pixels_to_units(x, m_ms_per_pixel));
}

void TTuviPlayerLibrary::Position_AreaMouseMove(ui::ShiftState, int x, int)
{
    if (m_model.play_state() != PlayState::Playing || !m_dragging)
        return;
    ShowPosition(pixels_to_units(x, m_ms_per_pixel));
}

void TTuviPlayerLibrary::Position_AreaMouseUp(ui::MouseButton, ui::ShiftState, int, int)
{
    if (m_model.play_state() != PlayState::Playing)
        return;
    if (m_dragging)
        SeekTo(m_model.current_position());
    m_dragging = false;
}

void TTuviPlayerLibrary::Volume_AreaMouseDown(ui::MouseButton, ui::ShiftState, int x, int y)
{
    if (strictly_inside(Volume_Btn, x + Volume_Area.left(), y + Volume_Area.top())) {
        m_dragging = true;
        return;
    }
    SetVolumeLevel(pixels_to_units(x, m_volume_per_pixel));
}

void TTuviPlayerLibrary::Volume_AreaMouseMove(ui::ShiftState, int x, int)
{
    if (!m_dragging)
        return;
    SetVolumeLevel(pixels_to_units(x, m_volume_per_pixel));
}

void TTuviPlayerLibrary::Volume_AreaMouseUp(ui::MouseButton, ui::ShiftState, int, int)
{
    if (m_dragging)
        SetVolumeLevel(m_model.volume());
    m_dragging = false;
}

void TTuviPlayerLibrary::pMuteMouseDown(ui::MouseButton, ui::ShiftState, int, int) { ToggleMute(); }

void TTuviPlayerLibrary::ToggleMute()
{
    m_model.toggle_mute();
    ApplyMute();
}

void TTuviPlayerLibrary::Speed0Click(const ui::Control& sender) { SelectSpeed(sender.tag()); }

}
