// The form's transport bar: the position and volume bars (TrackBars over their images and hit
// regions), the time labels, the speed faces, and the relayout that fits the bar to a new width.

#include "TuviPlayer/form.h"

#include "TuviPlayer/player_texts.h"
#include "TuviPlayer/time_text.h"

#include "platform/base/format.h"

namespace tuvi::player {

namespace {

// Position_Label and DurationLabel stand this far left of the track's right cap.
constexpr int k_label_offset = 68;

}

void TTuviPlayerLibrary::show_position(int32_t position_ms)
{
    if (m_position_bar.show(position_ms))
        UpdateTimeLabels(position_ms);
}

void TTuviPlayerLibrary::show_duration(int32_t duration_ms)
{
    if (Position_BG.width() <= 0)
        return;
    m_position_bar.set_scale(duration_ms);
    m_duration_text = duration_text(duration_ms);
    UpdateTimeLabels(m_controller.model().current_position());
}

void TTuviPlayerLibrary::show_speed(int selected)
{
    for (int i = 0; i < PlayerModel::k_speed_buttons; ++i)
        spimg[i]->assign_picture(i == selected ? *otmp[i] : *ntmp[i]);
}

void TTuviPlayerLibrary::UpdateTimeLabels(int32_t position_ms)
{
    Position_Label.set_caption(position_text(position_ms));
    DurationLabel.set_caption(base::format("%s ", m_duration_text.c_str()));
}

void TTuviPlayerLibrary::UIPanelResize()
{
    const PlayerModel& model = m_controller.model();
    // The volume knob follows the new scale without a statement: the page's volume is unchanged.
    m_volume_bar.park_knob();
    m_volume_bar.set_scale(model.max_volume());
    m_volume_bar.show(model.volume());

    Image3.set_left(TrackPanel.width() - Image3.width());
    Position_BG.set_width(TrackPanel.width() - UILeft.width() - Image2.width() - Image3.width());
    Position_Area.set_bounds(Position_BG.left(), Position_Area.top(), Position_BG.width(), Position_Area.height());
    Position_Track.set_left(Position_BG.left());
    Position_Track.set_width(0);
    m_position_bar.park_knob();
    m_position_bar.set_scale(model.duration());
    Position_Label.set_left(Image3.left() - k_label_offset);
    DurationLabel.set_left(Image3.left() + Position_Label.width() - k_label_offset);
    m_controller.ShowPosition(model.current_position());
}

bool TTuviPlayerLibrary::Position_AreaAllows(ui::TrackGesture gesture)
{
    const PlayerModel& model = m_controller.model();
    if (model.play_state() != PlayState::Playing)
        return false;
    if (gesture == ui::TrackGesture::press && model.recording()) {
        m_controller.refuse_while_recording(text::k_no_seek_while_recording);
        return false;
    }
    return true;
}

void TTuviPlayerLibrary::Position_AreaChange(ui::TrackChange change, int32_t position_ms)
{
    switch (change) {
    case ui::TrackChange::set:
        m_controller.SeekTo(position_ms);
        break;
    case ui::TrackChange::dragged:
        m_controller.ShowPosition(position_ms);
        break;
    case ui::TrackChange::released:
        m_controller.SeekTo(m_controller.model().current_position());
        break;
    }
}

void TTuviPlayerLibrary::Volume_AreaChange(ui::TrackChange change, int32_t volume)
{
    m_controller.SetVolumeLevel(change == ui::TrackChange::released ? m_controller.model().volume() : volume);
}

}
