#pragma once

// JPEG pictures through libjpeg-turbo. Encoding uses the library's default settings (quality 75,
// 4:2:0 YCbCr). Decoding gives RGB whatever the picture holds (a grey picture becomes grey RGB)
// and refuses, with tuvi::base::Error carrying libjpeg's message, anything libjpeg cannot read or
// could read only by patching over damaged or missing data. Sizes are capped: each side at most
// Bitmap::max_side and the whole at most Bitmap::max_decoded_pixels, since a few bytes of JPEG can
// describe an enormous picture.
//
// An empty bitmap has no JPEG form: encoding one throws tuvi::base::Error.

#include "platform/image/bitmap.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tuvi::image {

std::vector<uint8_t> encode_jpeg(const Bitmap& bitmap);
Bitmap decode_jpeg(std::span<const uint8_t> bytes);

// The file is created or replaced; when encoding fails it is not touched.
void write_jpeg(const std::filesystem::path& file, const Bitmap& bitmap);
Bitmap read_jpeg(const std::filesystem::path& file);

}
