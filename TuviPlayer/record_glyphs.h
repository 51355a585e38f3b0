#pragma once

// The glyphs of the record dialog's buttons: a check mark for 확인 and a cross for 취소, each with
// two faces side by side (the enabled one in colour, the disabled one in grey) on a see-through
// ground, as BitBtn takes them.

#include "platform/image/bitmap.h"

namespace tuvi::player {

image::Bitmap ok_glyph();
image::Bitmap cancel_glyph();

}
