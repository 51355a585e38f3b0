#pragma once

// BMP files in the standard layout: a 14-byte file header, a 40-byte info header, 24 bits per pixel,
// no compression, rows bottom-up, each padded to a multiple of 4 bytes.
//
// Writing always produces that layout (an empty bitmap gives a valid 54-byte file of 0 x 0).
// Reading accepts it with rows bottom-up or top-down (negative height), also when a later, longer
// info header stands in place of the 40-byte one, and refuses everything else with
// tuvi::base::Error naming the file and the reason: other depths, compression, the old 12-byte
// header, sides above Bitmap::max_side, and pixel data that is not all in the file. The reader
// never reads past the bytes it was given, whatever the headers claim.

#include "platform/image/bitmap.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tuvi::image {

std::vector<uint8_t> encode_bmp(const Bitmap& bitmap);
Bitmap decode_bmp(std::span<const uint8_t> bytes);

// The file is created or replaced.
void write_bmp(const std::filesystem::path& file, const Bitmap& bitmap);
Bitmap read_bmp(const std::filesystem::path& file);

}
