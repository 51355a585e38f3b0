#pragma once

// The size text takes in a font, measured with Pango in pixels, for labels that size themselves
// to their caption; faces are chosen as pango_text.h says. UI thread only (Pango's default font
// map belongs to the thread).

#include "platform/ui/font.h"
#include "platform/ui/painting.h"

#include <string_view>

namespace tuvi::ui {

// 8-bit text (code page 949) without wrapping; a line break starts a new line. An empty text is
// 0 wide and one line high.
TextSize measure_text(const Font& font, std::string_view ansi_text);

}
