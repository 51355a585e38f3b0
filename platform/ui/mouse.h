#pragma once

// Mouse buttons and the shift state that comes with every mouse event: the keyboard modifiers
// held and the mouse buttons down at the time of the event.

namespace tuvi::ui {

enum MouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

using ShiftState = unsigned;
constexpr ShiftState ssShift = 1u << 0;
constexpr ShiftState ssAlt = 1u << 1;
constexpr ShiftState ssCtrl = 1u << 2;
constexpr ShiftState ssLeft = 1u << 3;
constexpr ShiftState ssRight = 1u << 4;
constexpr ShiftState ssMiddle = 1u << 5;

// The shift-state flag of a held button.
constexpr ShiftState button_flag(MouseButton button)
{
    switch (button) {
    case mbRight:
        return ssRight;
    case mbMiddle:
        return ssMiddle;
    case mbLeft:
        break;
    }
    return ssLeft;
}

}
