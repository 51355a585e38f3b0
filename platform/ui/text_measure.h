#pragma once

// The size text takes in a font, measured with Pango in pixels, for labels that size themselves
// to their caption. A face name that is installed is used as it is; every other one, among them
// the Korean system faces "돋움" and "굴림" that this machine does not have, becomes NanumGothic,
// so that Hangul measures as Hangul and never as boxes. UI thread only (Pango's default font
// map belongs to the thread).

#include "platform/ui/font.h"

#include <string>
#include <string_view>

namespace tuvi::ui {

struct TextExtent {
    int width { 0 };
    int height { 0 };
};

// 8-bit text (code page 949) without wrapping; a line break starts a new line. An empty text is
// 0 wide and one line high.
TextExtent measure_text(const Font& font, std::string_view ansi_text);

// The installed family (UTF-8) that a face name (code page 949) is drawn and measured with.
std::string font_family_for(std::string_view ansi_name);

}
