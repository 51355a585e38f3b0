#pragma once

// Small pictures written as rows of characters in the source (a glyph, a button face): each
// character names a colour. Every row must be as long as the first; a character without a colour
// stays black.

#include "platform/image/bitmap.h"

#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

namespace tuvi::ui {

image::Bitmap pixel_art(std::span<const std::string_view> rows, std::initializer_list<std::pair<char, image::Rgb>> colours);

}
