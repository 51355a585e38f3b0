#pragma once

// The numbers that arrive as text: the values of the page's messages and the parts of a streaming
// media name. Plain decimal only, the whole text and nothing around it; no locale is consulted.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tuvi::contracts {

// An optional sign and decimal digits that fit a signed 32-bit integer ("2000", "-5", "+7").
std::optional<int32_t> parse_integer(std::string_view text);

// A finite decimal number: optional sign, digits with an optional fraction, optional exponent
// ("754321.9", "-2.5", "1e3").
std::optional<double> parse_real(std::string_view text);

// The value truncated toward zero, when that fits a signed 32-bit integer (NaN does not).
std::optional<int32_t> truncate_to_int32(double value);

}
