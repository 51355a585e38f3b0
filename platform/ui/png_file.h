#pragma once

// PNG pictures through Cairo's PNG coder: writing a bitmap as a file (screenshots of drawn forms
// and pages) and reading one from its bytes (pictures on pages).

#include "platform/image/bitmap.h"

#include <filesystem>
#include <string_view>

namespace tuvi::ui {

// Throws tuvi::base::Error naming the file when it cannot be written.
void write_png(const image::Bitmap& bitmap, const std::filesystem::path& file);

// The picture in PNG bytes, its transparent parts laid on white. Throws tuvi::base::Error when
// the bytes are not a whole PNG picture, or before decoding when its stated size is one a reader
// must not decode (image::check_decoded_size), as for JPEG.
image::Bitmap decode_png(std::string_view bytes);

}
