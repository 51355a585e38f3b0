#pragma once

// The time texts of the transport bar: whole minutes (not wrapped at 60) and seconds of a time in
// milliseconds, each at least two digits.

#include <cstdint>
#include <string>

namespace tuvi::player {

// "MM:SS " (with its trailing blank): the form's DurationText.
std::string duration_text(int32_t duration_ms);

// "MM:SS | ": the caption of Position_Label.
std::string position_text(int32_t position_ms);

}
