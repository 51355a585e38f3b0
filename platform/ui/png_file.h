#pragma once

// Writing a bitmap as a PNG file (through Cairo's PNG writer), for screenshots of drawn forms and
// pages. Throws tuvi::base::Error naming the file when it cannot be written.

#include "platform/image/bitmap.h"

#include <filesystem>

namespace tuvi::ui {

void write_png(const image::Bitmap& bitmap, const std::filesystem::path& file);

}
