#pragma once

// Delivers a form's mouse input to its controls. The form feeds it presses, moves and releases in
// its own coordinates; the dispatcher finds the topmost visible, enabled control under the point
// (children before parents; the form itself when nothing else is there) and raises that control's
// events with coordinates relative to it. The form's own Visible is not looked at (whoever feeds
// it input shows it); a disabled form takes no input.
//
// Capture: the control that gets a press gets every move and the release that follow, until the
// last button is up, wherever the mouse goes (so coordinates may be negative or past its size).
// Click: a left release inside the control that got the left press. Double click: the second press
// of a double click raises DblClick instead of MouseDown, and its release raises no second Click;
// the whole sequence is down, up, click, dblclick, up. Handlers may destroy the control they run
// for. Owned by Form; UI thread only.

#include "platform/ui/component.h"
#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/mouse.h"

namespace tuvi::ui {

class MouseDispatcher {
public:
    explicit MouseDispatcher(Control& root)
        : m_root(root)
    {
    }

    // `keys` carries the keyboard modifiers (ssShift, ssAlt, ssCtrl); the dispatcher adds the
    // buttons held.
    void press(MouseButton button, int x, int y, ShiftState keys, bool second_of_double);
    void move(int x, int y, ShiftState keys);
    void release(MouseButton button, int x, int y, ShiftState keys);

    // The control that has the mouse between a press and the last release, or null.
    Control* capture() const { return m_capture.get(); }

private:
    Control* target_at(int x, int y) const;
    Point relative_to(const Control& target, int x, int y) const;

    Control& m_root;
    WeakRef<Control> m_capture;
    ShiftState m_buttons { 0 };
    // A left press went to the captured control and its release may still make a click.
    bool m_click_armed { false };
};

}
