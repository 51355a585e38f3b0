#include "platform/ui/track_bar.h"

#include "platform/ui/handler.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tuvi::ui {

TrackBar::TrackBar(TrackParts parts, KnobGrip grip, const TrackBar* shares_grip_with)
    : m_parts(parts)
    , m_knob_grip(grip)
    , m_grip(shares_grip_with ? shares_grip_with->m_grip : std::make_shared<bool>(false))
{
    m_parts.area.on_mouse_down = [this](MouseButton, ShiftState, int x, int y) { press(x, y); };
    m_parts.area.on_mouse_move = [this](ShiftState, int x, int) { move(x); };
    m_parts.area.on_mouse_up = [this](MouseButton, ShiftState, int x, int) { release(x); };
}

void TrackBar::set_scale(double units)
{
    int pixels = m_parts.area.width();
    m_units_per_pixel = pixels > 0 ? units / pixels : 0.0;
}

int32_t TrackBar::units_at(int x) const
{
    double units = std::floor(x * m_units_per_pixel);
    return int32_t(std::clamp(units, double(INT32_MIN), double(INT32_MAX)));
}

bool TrackBar::show(double value)
{
    if (m_units_per_pixel == 0.0)
        return false;
    const Image& track = m_parts.track;
    double pixel = std::ceil(value / m_units_per_pixel);
    int half = m_parts.knob.width() / 2;
    int left;
    if (pixel < 0)
        left = track.left();
    else if (pixel > track.width())
        left = track.left() + track.width() - half;
    else
        left = int(pixel) + track.left() - half;
    left = std::max(left, track.left());
    m_parts.knob.set_left(left);
    m_parts.played.set_width(left - m_parts.played.left());
    return true;
}

void TrackBar::park_knob() { m_parts.knob.set_left(m_parts.played.left() + m_parts.played.width()); }

bool TrackBar::on_knob(int x, int y) const
{
    const Image& knob = m_parts.knob;
    int bar_x = x + m_parts.area.left();
    bool in_columns = knob.left() < bar_x && bar_x < knob.left() + knob.width();
    if (m_knob_grip == KnobGrip::column)
        return in_columns;
    int bar_y = y + m_parts.area.top();
    return in_columns && knob.top() < bar_y && bar_y < knob.top() + knob.height();
}

void TrackBar::press(int x, int y)
{
    if (!allowed(TrackGesture::press))
        return;
    if (on_knob(x, y)) {
        *m_grip = true;
        return;
    }
    changed(TrackChange::set, units_at(x));
}

void TrackBar::move(int x)
{
    if (!allowed(TrackGesture::move) || !*m_grip)
        return;
    changed(TrackChange::dragged, units_at(x));
}

void TrackBar::release(int x)
{
    if (!allowed(TrackGesture::release))
        return;
    if (std::exchange(*m_grip, false))
        changed(TrackChange::released, units_at(x));
}

void TrackBar::changed(TrackChange change, int32_t units) { call_handler(on_change, change, units); }

}
