#pragma once

// Keys as the forms see them: a key event carries a virtual key code and the modifiers held
// (ShiftState's ssShift, ssAlt, ssCtrl); typed text comes apart from it, as 8-bit characters in
// code page 949, one call per byte, so a Korean syllable arrives as its lead and trail bytes, as it
// does on the original platform. The codes are the platform's own, so a page's or a control's
// handler reads the numbers it expects.

#include <cstdint>

namespace tuvi::ui {

using KeyCode = uint16_t;

constexpr KeyCode VK_BACK = 0x08;
constexpr KeyCode VK_TAB = 0x09;
constexpr KeyCode VK_RETURN = 0x0D;
constexpr KeyCode VK_ESCAPE = 0x1B;
constexpr KeyCode VK_SPACE = 0x20;
constexpr KeyCode VK_LEFT = 0x25;
constexpr KeyCode VK_UP = 0x26;
constexpr KeyCode VK_RIGHT = 0x27;
constexpr KeyCode VK_DOWN = 0x28;
// Letters and digits are their capital ASCII codes ('A'..'Z', '0'..'9').
constexpr KeyCode VK_F1 = 0x70;
constexpr KeyCode VK_OEM_4 = 0xDB; // [ and {
constexpr KeyCode VK_OEM_6 = 0xDD; // ] and }

}
