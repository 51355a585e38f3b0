#pragma once

// Text in a control's font through Pango, shared by measuring (labels that size themselves) and
// drawing. A face name that is installed is used as it is; the design's faces this machine does
// not have ("돋움", "굴림", "MS Sans Serif") go through fontconfig's matching with Korean as the
// language, which picks an installed Hangul face (Nanum), so that Hangul never draws as boxes.
// UI thread only (Pango's default font map belongs to the thread).

#include "platform/ui/font.h"
#include "platform/ui/graphics_ptr.h"

#include <string>
#include <string_view>

namespace tuvi::ui {

// A layout of 8-bit text (code page 949) in `font` for `cairo`, without wrapping; a line break
// starts a new line.
LayoutPtr text_layout(cairo_t* cairo, const Font& font, std::string_view ansi_text);

// How many layouts text_layout has made in the process so far: what a caller that keeps its
// layouts saves shows in the difference.
int text_layouts_made();

// The installed family (UTF-8) that a face name (code page 949) is drawn and measured with.
std::string font_family_for(std::string_view ansi_name);
// The same for a face name in UTF-8 (a page's CSS).
std::string installed_family(std::string_view utf8_name);

}
