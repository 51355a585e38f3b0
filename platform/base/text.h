#pragma once

// Conversions between the three text forms the system meets: 8-bit "ANSI" texts in code page 949
// (std::string, the form the controls keep and the TCP wire carries), UTF-16 (std::u16string,
// automation strings) and UTF-8 (std::string, the file system and the renderer).
//
// Conversion never fails: input that does not convert becomes U+FFFD on the way to Unicode and
// '?' on the way to code page 949, which has no replacement character of its own.

#include <string>
#include <string_view>

namespace tuvi::base {

std::u16string ansi_to_utf16(std::string_view ansi);
std::string utf16_to_ansi(std::u16string_view text);

std::string ansi_to_utf8(std::string_view ansi);
std::string utf8_to_ansi(std::string_view utf8);

std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view text);

}
