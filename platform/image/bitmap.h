#pragma once

// A picture in memory: width x height pixels of 24-bit RGB, rows top to bottom, each row
// width * 3 bytes (R, G, B) with no padding. It is what an image component shows, what a screen
// copy fills and what the BMP and JPEG coders read and write. A plain value, used on one thread at
// a time. A bitmap with no pixels (0 x 0, or 0 on one side) is empty.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tuvi::image {

struct Rgb {
    uint8_t r { 0 };
    uint8_t g { 0 };
    uint8_t b { 0 };
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Bitmap {
public:
    // The largest side the readers accept and a bitmap may have.
    static constexpr int max_side = 32768;
    // The largest picture file the readers take.
    static constexpr size_t max_file_bytes = size_t(64) << 20;
    // The most pixels a reader decodes (8192 x 8192, far above any video frame or screen this
    // system pictures): a few compressed bytes can describe an enormous picture, and decoding one
    // takes its whole size in memory.
    static constexpr int64_t max_decoded_pixels = int64_t(1) << 26;
    static constexpr int bytes_per_pixel = 3;

    Bitmap() = default;
    // A black bitmap. A side below 0 or above max_side throws tuvi::base::Error.
    Bitmap(int width, int height);
    // Takes the pixels as laid out above; a size that does not match throws tuvi::base::Error.
    Bitmap(int width, int height, std::vector<uint8_t> rgb);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_width == 0 || m_height == 0; }

    // A point outside the bitmap throws tuvi::base::Error.
    Rgb pixel(int x, int y) const;
    void set_pixel(int x, int y, Rgb colour);

    // Row y (0 is the top): width * 3 bytes. A row outside the bitmap throws tuvi::base::Error.
    std::span<uint8_t> row(int y);
    std::span<const uint8_t> row(int y) const;

    // The part of the rectangle (x, y, width, height) that lies inside this bitmap, as a new bitmap:
    // a rectangle reaching past an edge gives a smaller copy, one wholly outside an empty one.
    Bitmap copy_rect(int x, int y, int width, int height) const;

    friend bool operator==(const Bitmap&, const Bitmap&) = default;

private:
    size_t offset(int x, int y) const;
    int m_width { 0 };
    int m_height { 0 };
    std::vector<uint8_t> m_rgb;
};

// Throws tuvi::base::Error, naming `source`, for a picture a reader must not decode: a side above
// Bitmap::max_side, or more than Bitmap::max_decoded_pixels in all. Every reader asks before it
// decodes.
void check_decoded_size(int64_t width, int64_t height, const std::string& source);

}
