#pragma once

// Colours as the controls keep them: 0x00BBGGRR for a plain colour, or a system colour (the high
// bit set, the low byte naming the system colour) that the renderer resolves when it draws.

#include <cstdint>

namespace tuvi::ui {

constexpr int32_t clBlack = 0x000000;
constexpr int32_t clWhite = 0xFFFFFF;
constexpr int32_t clRed = 0x0000FF;
constexpr int32_t clGreen = 0x008000;
constexpr int32_t clBlue = 0xFF0000;
constexpr int32_t clGray = 0x808080;
constexpr int32_t clSilver = 0xC0C0C0;

constexpr int32_t clWindow = static_cast<int32_t>(0x80000005);
constexpr int32_t clBtnShadow = static_cast<int32_t>(0x80000010);
constexpr int32_t clBtnHighlight = static_cast<int32_t>(0x80000014);
constexpr int32_t cl3DDkShadow = static_cast<int32_t>(0x80000015);
constexpr int32_t cl3DLight = static_cast<int32_t>(0x80000016);
constexpr int32_t clWindowText = static_cast<int32_t>(0x80000008);
constexpr int32_t clBtnFace = static_cast<int32_t>(0x8000000F);
constexpr int32_t clBtnText = static_cast<int32_t>(0x80000012);

// "No colour": a transparent background.
constexpr int32_t clNone = 0x1FFFFFFF;

constexpr bool is_system_color(int32_t color) { return color < 0; }

// The plain colour (0x00BBGGRR) a colour stands for: system colours as the classic desktop scheme
// paints them (grey button faces, white windows, black text). clNone gives black.
int32_t plain_color(int32_t color);

}
