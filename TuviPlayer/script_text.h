#pragma once

// How values go into the JavaScript statements the control runs in its page. Texts are code page
// 949 bytes; none of their two-byte characters holds a byte below 0x41, so escaping byte by byte
// never splits a character. The JavaScript line breaks U+2028 and U+2029 have no code page 949
// form (the automation boundary turns them into '?'), so they never reach a statement.

#include <string>
#include <string_view>

namespace tuvi::player {

// The text as the inside of a JavaScript string literal quoted with `quote`: backslash, that
// quote, CR and LF become escapes, so the literal holds exactly the text and ends where the
// statement says. Ordinary names, paths and addresses come out unchanged.
std::string escaped_for_literal(std::string_view text, char quote);

// The whole double-quoted literal, for a text a statement would otherwise insert bare.
std::string quoted_literal(std::string_view text);

// A real number in general format with at most 15 significant digits, "." as the decimal point,
// no trailing zeros: 2 gives "2", -2.5 gives "-2.5", the float nearest 1.2 "1.20000004768372".
std::string real_text(double value);

}
