#include "platform/image/jpeg.h"

#include "platform/base/error.h"
#include "platform/image/bmp.h"
#include "tests/platform/image/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/error_of.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

using tuvi::test::TempFolder;
using tuvi::test::error_of;

using namespace tuvi::image;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Four flat quadrants of 16 x 16 (whole colour blocks of the default subsampling) and a grey ramp
// below them, on an odd width and height.
Bitmap test_picture()
{
    const Rgb quadrants[] = { { 200, 30, 30 }, { 30, 200, 30 }, { 30, 30, 200 }, { 240, 240, 240 } };
    Bitmap bitmap(37, 45);
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            if (y < 32 && x < 32)
                bitmap.set_pixel(x, y, quadrants[(y / 16) * 2 + x / 16]);
            else
                bitmap.set_pixel(x, y, { uint8_t(x * 6), uint8_t(x * 6), uint8_t(x * 6) });
        }
    }
    return bitmap;
}

int difference(Rgb a, Rgb b)
{
    return std::max({ std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b) });
}

// A JPEG that our encoder never makes (grey or CMYK), written with libjpeg directly.
std::vector<uint8_t> libjpeg_picture(int width, int height, int components, J_COLOR_SPACE space, uint8_t value)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &output, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * components, value);
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(output, output + size);
    std::free(output);
    return bytes;
}

// Where the segment of `marker` (its 0xFF byte) starts.
size_t find_marker(const std::vector<uint8_t>& bytes, uint8_t marker)
{
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == marker)
            return i;
    throw std::runtime_error("marker not found");
}

void set_frame_size(std::vector<uint8_t>& bytes, uint16_t width, uint16_t height)
{
    size_t frame = find_marker(bytes, 0xC0); // baseline start of frame
    bytes[frame + 5] = uint8_t(height >> 8);
    bytes[frame + 6] = uint8_t(height);
    bytes[frame + 7] = uint8_t(width >> 8);
    bytes[frame + 8] = uint8_t(width);
}

size_t scan_data_start(const std::vector<uint8_t>& bytes)
{
    size_t scan = find_marker(bytes, 0xDA);
    return scan + 2 + (bytes[scan + 2] << 8 | bytes[scan + 3]);
}

}

TEST(Jpeg, RoundTripKeepsSizeAndRoughlyTheColours)
{
    Bitmap original = test_picture();
    std::vector<uint8_t> bytes = encode_jpeg(original);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
    EXPECT_EQ(bytes.back(), 0xD9);

    Bitmap decoded = decode_jpeg(bytes);
    ASSERT_EQ(decoded.width(), original.width());
    ASSERT_EQ(decoded.height(), original.height());
    int64_t total = 0;
    for (int y = 0; y < original.height(); ++y) {
        for (int x = 0; x < original.width(); ++x) {
            int d = difference(decoded.pixel(x, y), original.pixel(x, y));
            total += d;
            bool inside_quadrant = x < 32 && y < 32 && x % 16 > 1 && x % 16 < 14 && y % 16 > 1 && y % 16 < 14;
            if (inside_quadrant) {
                EXPECT_LE(d, 12) << x << "," << y;
            }
        }
    }
    EXPECT_LE(double(total) / (original.width() * original.height()), 6.0);
}

TEST(Jpeg, OnePixelPictures)
{
    Bitmap pixel(1, 1);
    pixel.set_pixel(0, 0, { 90, 160, 220 });
    Bitmap decoded = decode_jpeg(encode_jpeg(pixel));
    ASSERT_EQ(decoded.width(), 1);
    ASSERT_EQ(decoded.height(), 1);
    EXPECT_LE(difference(decoded.pixel(0, 0), pixel.pixel(0, 0)), 8);
}

TEST(Jpeg, GreyPicturesBecomeGreyRgb)
{
    Bitmap decoded = decode_jpeg(libjpeg_picture(9, 7, 1, JCS_GRAYSCALE, 100));
    ASSERT_EQ(decoded.width(), 9);
    ASSERT_EQ(decoded.height(), 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) {
            Rgb colour = decoded.pixel(x, y);
            EXPECT_EQ(colour.r, colour.g);
            EXPECT_EQ(colour.g, colour.b);
            EXPECT_NEAR(colour.r, 100, 2);
        }
    }
}

TEST(Jpeg, AnEmptyBitmapHasNoJpegForm)
{
    EXPECT_EQ(error_of([] { encode_jpeg(Bitmap()); }), "JPEG data: a bitmap of 0 x 0 pixels has nothing to store");
    EXPECT_THAT(error_of([] { encode_jpeg(Bitmap(5, 0)); }), HasSubstr("5 x 0 pixels has nothing to store"));

    TempFolder folder;
    auto file = folder / "empty.jpg";
    EXPECT_EQ(error_of([&] { write_jpeg(file, Bitmap()); }),
              "JPEG file " + file.string() + ": a bitmap of 0 x 0 pixels has nothing to store");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(Jpeg, DamagedOrUnreadablePicturesAreErrors)
{
    const std::vector<uint8_t> good = encode_jpeg(test_picture());
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        const char* reason;
    };
    const Case cases[] = {
        { "no bytes", [](auto& b) { b.clear(); }, "Empty input file" },
        { "not a JPEG", [](auto& b) { b.assign({ 'h', 'e', 'l', 'l', 'o' }); }, "Not a JPEG file" },
        { "only the start marker", [](auto& b) { b.resize(2); }, "Premature end of JPEG file" },
        { "cut in the headers", [](auto& b) { b.resize(100); }, "Premature end of JPEG file" },
        { "cut in the picture data", [](auto& b) { b.resize(b.size() / 2 + 100); }, "Premature end of JPEG file" },
        { "end marker missing", [](auto& b) { b.resize(b.size() - 2); }, "Premature end of JPEG file" },
        { "marker inside the picture data",
          [](auto& b) {
              size_t middle = scan_data_start(b) + 40;
              b[middle] = 0xFF;
              b[middle + 1] = 0xD9;
          },
          "Corrupt JPEG data" },
        { "no height", [](auto& b) { set_frame_size(b, 37, 0); }, "Empty JPEG image" },
        { "larger than the data", [](auto& b) { set_frame_size(b, 8000, 8000); }, "premature end of data segment" },
        { "CMYK", [](auto& b) { b = libjpeg_picture(8, 8, 4, JCS_CMYK, 50); }, "Unsupported color conversion" },
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        std::string error = error_of([&] { decode_jpeg(bytes); });
        EXPECT_THAT(error, StartsWith("JPEG data: ")) << c.what;
        EXPECT_THAT(error, HasSubstr(c.reason)) << c.what;
    }
}

TEST(Jpeg, HugeSizesAreRefusedBeforeAnyPixelIsMade)
{
    std::vector<uint8_t> bytes = encode_jpeg(test_picture());
    set_frame_size(bytes, 30000, 30000);
    EXPECT_THAT(error_of([&] { decode_jpeg(bytes); }),
                HasSubstr("JPEG data: its size 30000 x 30000 is not supported"));
    set_frame_size(bytes, 65000, 1);
    EXPECT_THAT(error_of([&] { decode_jpeg(bytes); }), HasSubstr("its size 65000 x 1 is not supported"));
}

TEST(Jpeg, FilesByPath)
{
    TempFolder folder;
    auto file = folder / "K7_001.jpg";
    Bitmap original = test_picture();
    write_jpeg(file, original);
    Bitmap decoded = read_jpeg(file);
    EXPECT_EQ(decoded.width(), original.width());
    EXPECT_EQ(decoded.height(), original.height());

    auto bmp = folder / "picture.bmp";
    write_bmp(bmp, original);
    EXPECT_THAT(error_of([&] { read_jpeg(bmp); }), StartsWith("JPEG file " + bmp.string() + ": Not a JPEG file"));
    auto missing = folder / "missing.jpg";
    EXPECT_EQ(error_of([&] { read_jpeg(missing); }), "cannot open " + missing.string() + ": No such file or directory");
    EXPECT_THAT(error_of([&] { write_jpeg(folder / "no/folder.jpg", original); }), StartsWith("cannot create "));
}
