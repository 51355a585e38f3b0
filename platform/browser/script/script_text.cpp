/*
 * Converts between UTF-16 and script text, the CESU-8 form the engine uses, where each UTF-16
 * unit, surrogates included, is encoded on its own. UTF-8 goes through UTF-16 with the base text
 * helpers. Decoding accepts sequences of up to four bytes, so both the engine's paired surrogate
 * triples and plain four-byte UTF-8 come out as surrogate pairs.
 */
#include "platform/browser/script/script_text.h"

#include "platform/base/text.h"

#include <cstdint>

namespace tuvi::browser {

namespace {

constexpr char16_t k_replacement = 0xFFFD;

void append_unit(std::string& out, char16_t unit)
{
    if (unit < 0x80) {
        // For example, 0xE9 becomes C3 A9, and the lone surrogate 0xD83D becomes ED A0 BD.
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

void append_code_point(std::u16string& out, uint32_t code_point)
{
    if (code_point < 0x10000) {
        out += static_cast<char16_t>(code_point);
        return;
    }
    // For example, 0x1F600 minus 0x10000 is 0xF600, which gives the units 0xD83D and 0xDE00.
    code_point -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code_point >> 10));
    out += static_cast<char16_t>(0xDC00 + (code_point & 0x3FF));
}

// How many bytes the sequence led by `lead` has (0: not a lead byte) and the lead's value bits.
int sequence_length(uint8_t lead, uint32_t& bits)
{
    if (lead < 0x80) {
        bits = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        bits = lead & 0x1F;
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        bits = lead & 0x0F;
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        bits = lead & 0x07;
        return 4;
    }
    return 0;
}

}

std::string utf16_to_script(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text)
        append_unit(out, unit);
    return out;
}

std::u16string script_to_utf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        uint32_t code_point = 0;
        int length = sequence_length(static_cast<uint8_t>(text[at]), code_point);
        // A bad lead, a truncated sequence or a bad continuation byte yields one U+FFFD and
        // advances a single byte, so decoding resynchronizes at the next byte.
        bool complete = length > 0 && at + length <= text.size();
        for (int i = 1; complete && i < length; ++i) {
            uint8_t next = static_cast<uint8_t>(text[at + i]);
            complete = (next & 0xC0) == 0x80;
            code_point = (code_point << 6) | (next & 0x3F);
        }
        if (complete && code_point <= 0x10FFFF) {
            append_code_point(out, code_point);
            at += length;
        } else {
            out += k_replacement;
            at += 1;
        }
    }
    return out;
}

std::string utf8_to_script(std::string_view utf8)
{
    return utf16_to_script(base::utf8_to_utf16(utf8));
}

std::string script_to_utf8(std::string_view text)
{
    return base::utf16_to_utf8(script_to_utf16(text));
}

}
