#pragma once

// What the bookmark control's tests share: a loop on a manual clock, a scratch folder, pictures
// of an exact size, whole-file reads and the control's tiles in strip order.

#include "TuviNewBookmark/form.h"
#include "tests/support/temp_folder.h"
#include "TuviNewBookmark/bookmark_tile.h"
#include "platform/image/bitmap.h"
#include "platform/image/jpeg.h"
#include "platform/loop/clock.h"
#include "platform/loop/loop.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace tuvi::test {

using Bytes = std::vector<uint8_t>;

inline Bytes read_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path& file, const Bytes& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A small JPEG of one colour, padded with comment segments to exactly `size` bytes (at least
// a few hundred), so that it is both a readable picture and of a length a test can count on.
inline Bytes jpeg_of_size(size_t size, uint8_t shade = 0x40)
{
    image::Bitmap bitmap(16, 12);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.set_pixel(x, y, { shade, static_cast<uint8_t>(255 - shade), 0x80 });
    Bytes jpeg = image::encode_jpeg(bitmap);
    if (jpeg.size() + 4 > size)
        throw std::invalid_argument("a JPEG of " + std::to_string(size) + " bytes is too small to make");
    Bytes padding;
    for (size_t missing = size - jpeg.size(); missing > 0;) {
        size_t segment = std::min<size_t>(missing, 65'000);
        if (missing - segment > 0 && missing - segment < 4)
            segment -= 4; // leave room for one more whole segment
        size_t length = segment - 2; // the length counts itself but not the marker
        Bytes marker { 0xFF, 0xFE, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF) };
        padding.insert(padding.end(), marker.begin(), marker.end());
        padding.insert(padding.end(), segment - 4, 'c');
        missing -= segment;
    }
    jpeg.insert(jpeg.begin() + 2, padding.begin(), padding.end());
    return jpeg;
}

// Writes a picture file and returns its path.
inline std::string picture_file(const TempFolder& folder, const std::string& name, size_t size = 700,
    uint8_t shade = 0x40)
{
    std::string path = folder / name;
    write_bytes(path, jpeg_of_size(size, shade));
    return path;
}

// The tiles of the strip, from left to right.
inline std::vector<bookmark::TfrmBM*> tiles_of(bookmark::TTuviBookmarkControl& control)
{
    std::vector<bookmark::TfrmBM*> tiles;
    for (ui::Control* child : control.BookmarkPanel.children())
        if (auto* tile = dynamic_cast<bookmark::TfrmBM*>(child))
            tiles.push_back(tile);
    std::sort(tiles.begin(), tiles.end(), [](auto* a, auto* b) { return a->left() < b->left(); });
    return tiles;
}

// The point in the middle of `control`, in the coordinates of the bookmark control's form.
inline ui::Point middle_of(const ui::Control& control, const ui::Control& form)
{
    ui::Point at = control.position_in(form);
    return { at.x + control.width() / 2, at.y + control.height() / 2 };
}

// A double-click as the mouse makes it, on the middle of `control`.
inline void double_click(bookmark::TTuviBookmarkControl& form, const ui::Control& control)
{
    ui::Point at = middle_of(control, form);
    form.mouse_down(ui::mbLeft, at.x, at.y);
    form.mouse_up(ui::mbLeft, at.x, at.y);
    form.mouse_double_click(ui::mbLeft, at.x, at.y);
    form.mouse_up(ui::mbLeft, at.x, at.y);
}

inline void click(bookmark::TTuviBookmarkControl& form, const ui::Control& control)
{
    ui::Point at = middle_of(control, form);
    form.mouse_down(ui::mbLeft, at.x, at.y);
    form.mouse_up(ui::mbLeft, at.x, at.y);
}

// A loop on a manual clock, current while the test runs.
struct ManualLoop {
    loop::ManualClock clock;
    loop::Loop loop { clock };
};

}
