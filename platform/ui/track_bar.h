#pragma once

// TrackBar: a bar with a knob, made of four parts its form owns and places: the track (an image
// whose left and width are the bar's extent), the played part (an image from the track's left up
// to the knob), the knob (an image) and the hit area (a mouse region, usually over the track).
// The bar maps between pixels of the hit area and the units of what it shows (milliseconds of a
// medium, steps of a volume) through its scale, moves the knob and the played part to a value,
// and turns the mouse into changes: a press off the knob sets a value, a press on the knob grips
// it, moves while gripped drag it, and the release ends the drag. The owner hears of each through
// on_change and decides what follows (the bar keeps no value of its own), and may turn gestures
// away through allows. Bars made to share one grip hold one flag between them: a knob gripped on
// one counts as gripped on all, and a move on any of them drags while it is set. The bar must not
// outlive its parts. UI thread only.

#include "platform/ui/image_control.h"
#include "platform/ui/mouse_region.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tuvi::ui {

// Which presses grip the knob: any press in the knob's columns, or only one strictly inside it.
enum class KnobGrip { column, inside };

enum class TrackGesture { press, move, release };

// What the mouse did: set a value by a press off the knob, dragged the gripped knob to a value,
// or released the knob (the value under the mouse then, which the owner may pass over for its own).
enum class TrackChange { set, dragged, released };

struct TrackParts {
    Image& track;
    Image& played;
    Image& knob;
    MouseRegion& area;
};

class TrackBar {
public:
    // A bar made with `shares_grip_with` holds one grip with that bar (and with those it shares).
    TrackBar(TrackParts parts, KnobGrip grip, const TrackBar* shares_grip_with = nullptr);
    TrackBar(const TrackBar&) = delete;
    TrackBar& operator=(const TrackBar&) = delete;

    // `units` across the whole width of the hit area. A hit area without width gives the scale 0,
    // which holds the knob still.
    void set_scale(double units);
    double units_per_pixel() const { return m_units_per_pixel; }
    // The units under pixel x of the hit area: floor(x × scale), kept within 32 bits.
    int32_t units_at(int x) const;

    // Puts the knob's centre on the pixel of `value` (never left of the track; on its end past
    // it) and the played part up to the knob. False, moving nothing, while the scale is 0.
    bool show(double value);
    // The knob at the end of the played part, where a relayout starts from.
    void park_knob();

    bool gripped() const { return *m_grip; }

    // Asked before each gesture is acted on; none allows all.
    std::function<bool(TrackGesture gesture)> allows;
    std::function<void(TrackChange change, int32_t units)> on_change;

private:
    void press(int x, int y);
    void move(int x);
    void release(int x);
    bool on_knob(int x, int y) const;
    bool allowed(TrackGesture gesture) const { return !allows || allows(gesture); }
    void changed(TrackChange change, int32_t units);

    TrackParts m_parts;
    KnobGrip m_knob_grip;
    std::shared_ptr<bool> m_grip;
    double m_units_per_pixel { 0.0 }; // 0 until a scale is set over a hit area with width
};

}
