#pragma once

// Mouse cursor identifiers as the controls keep them (16-bit): 0 lets the parent decide, the
// negative values name the stock cursors.

#include <cstdint>

namespace tuvi::ui {

constexpr int16_t crDefault = 0;
constexpr int16_t crNone = -1;
constexpr int16_t crArrow = -2;
constexpr int16_t crCross = -3;
constexpr int16_t crIBeam = -4;
constexpr int16_t crHourGlass = -11;
constexpr int16_t crHandPoint = -21;

}
