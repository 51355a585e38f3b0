#pragma once

// A font as the controls describe it: a face name in code page 949, a height in pixels, a colour,
// a style and a character set. Plain state; Label measures its caption with it and the renderer
// draws with it. The default is the face the system's forms use: "굴림" at 12 pixels, Hangul.
// A plain value; copy it, change the copy, and set it back on the control.

#include "platform/ui/colors.h"

#include <cstdint>
#include <string>
#include <utility>

namespace tuvi::ui {

using FontStyles = unsigned;
constexpr FontStyles fsBold = 1u << 0;
constexpr FontStyles fsItalic = 1u << 1;
constexpr FontStyles fsUnderline = 1u << 2;
constexpr FontStyles fsStrikeOut = 1u << 3;

constexpr uint8_t ANSI_CHARSET = 0;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t HANGEUL_CHARSET = 129;

class Font {
public:
    // The face name in code page 949, e.g. "\xB5\xB8\xBF\xF2" (돋움).
    const std::string& name() const { return m_name; }
    void set_name(std::string name) { m_name = std::move(name); }

    // Negative: the character height in pixels; positive: the cell height (character height and
    // internal leading) in pixels.
    int height() const { return m_height; }
    void set_height(int height) { m_height = height; }

    // The size in points on the 96-pixels-per-inch screen; another way to read and write height.
    int size() const;
    void set_size(int points);

    // The height that text is measured and drawn at, in pixels, always above 0. A cell height is
    // taken as the character height (the difference is a pixel or two of leading); height 0 is
    // the default height.
    int pixel_height() const;

    int32_t color() const { return m_color; }
    void set_color(int32_t color) { m_color = color; }

    FontStyles style() const { return m_style; }
    void set_style(FontStyles style) { m_style = style; }

    uint8_t charset() const { return m_charset; }
    void set_charset(uint8_t charset) { m_charset = charset; }

    bool operator==(const Font&) const = default;

private:
    std::string m_name { "\xB1\xBC\xB8\xB2" };
    int m_height { -12 };
    int32_t m_color { clWindowText };
    FontStyles m_style { 0 };
    uint8_t m_charset { HANGEUL_CHARSET };
};

}
