#pragma once

// Texts as the script engine holds them. Duktape keeps a string as CESU-8: each UTF-16 code unit,
// surrogates included, written as its own UTF-8 style sequence. That keeps a script's view of a
// string (length, charCodeAt) the standard UTF-16 one for characters outside the BMP, and lets
// any UTF-16 text, even with a lone surrogate, go in and come back out unchanged.
//
// Conversion never fails: a byte sequence that does not decode becomes U+FFFD.

#include <string>
#include <string_view>

namespace tuvi::browser {

std::string utf16_to_script(std::u16string_view text);
std::u16string script_to_utf16(std::string_view text);

// Page sources arrive as UTF-8; console output and reports leave as UTF-8.
std::string utf8_to_script(std::string_view utf8);
std::string script_to_utf8(std::string_view text);

}
