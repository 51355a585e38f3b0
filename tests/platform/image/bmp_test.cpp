#include "platform/image/bmp.h"

#include "platform/base/error.h"
#include "tests/platform/image/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/error_of.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using tuvi::test::TempFolder;
using tuvi::test::error_of;

using namespace tuvi::image;
using testing::HasSubstr;

namespace {

void put_u32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void put_u16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

}

TEST(Bmp, HeaderOfTheStandardLayout)
{
    Bitmap bitmap = numbered_bitmap(3, 2);
    std::vector<uint8_t> bytes = encode_bmp(bitmap);
    // Rows of 3 pixels take 9 bytes, padded to 12; two rows.
    const std::vector<uint8_t> expected_header = {
        'B', 'M', 78, 0, 0, 0,  // file size: 54 + 24
        0, 0, 0, 0,             // reserved
        54, 0, 0, 0,            // pixel data offset
        40, 0, 0, 0,            // info header size
        3, 0, 0, 0, 2, 0, 0, 0, // width, height (positive: bottom-up)
        1, 0, 24, 0,            // planes, bits per pixel
        0, 0, 0, 0,             // no compression
        24, 0, 0, 0,            // pixel data size
        0, 0, 0, 0, 0, 0, 0, 0, // resolution not known
        0, 0, 0, 0, 0, 0, 0, 0, // no palette
    };
    ASSERT_EQ(bytes.size(), 78u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 54), expected_header);

    // The first stored row is the bottom one, each pixel blue, green, red, then three zero bytes.
    Rgb bottom_left = bitmap.pixel(0, 1);
    EXPECT_EQ(bytes[54], bottom_left.b);
    EXPECT_EQ(bytes[55], bottom_left.g);
    EXPECT_EQ(bytes[56], bottom_left.r);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 63, bytes.begin() + 66), std::vector<uint8_t>(3, 0));
    EXPECT_EQ(bytes[66 + 2], bitmap.pixel(0, 0).r);
}

TEST(Bmp, RoundTripOfEveryRowPadding)
{
    for (int width : { 1, 2, 3, 4, 5, 7, 8, 33 }) {
        for (int height : { 1, 2, 5 }) {
            Bitmap bitmap = numbered_bitmap(width, height);
            std::vector<uint8_t> bytes = encode_bmp(bitmap);
            EXPECT_EQ(bytes.size(), 54 + (width * 3 + 3) / 4 * 4 * height);
            EXPECT_EQ(decode_bmp(bytes), bitmap) << width << " x " << height;
        }
    }
}

TEST(Bmp, EmptyBitmapIsAValidFileThatReadsBackEmpty)
{
    std::vector<uint8_t> bytes = encode_bmp(Bitmap());
    ASSERT_EQ(bytes.size(), 54u);
    EXPECT_EQ(bytes[2], 54);
    EXPECT_EQ(decode_bmp(bytes), Bitmap());
    EXPECT_EQ(decode_bmp(encode_bmp(Bitmap(0, 3))), Bitmap(0, 3));
}

TEST(Bmp, TopDownFilesAreRead)
{
    Bitmap bitmap = numbered_bitmap(5, 3);
    std::vector<uint8_t> bottom_up = encode_bmp(bitmap);
    std::vector<uint8_t> top_down(bottom_up.begin(), bottom_up.begin() + 54);
    const size_t row = 16;
    for (int stored = 2; stored >= 0; --stored)
        top_down.insert(top_down.end(), bottom_up.begin() + 54 + stored * row, bottom_up.begin() + 54 + (stored + 1) * row);
    put_u32(top_down, 22, static_cast<uint32_t>(-3));
    EXPECT_EQ(decode_bmp(top_down), bitmap);
}

TEST(Bmp, LongerInfoHeadersAndGapsBeforeThePixelsAreRead)
{
    Bitmap bitmap = numbered_bitmap(2, 2);
    std::vector<uint8_t> bytes = encode_bmp(bitmap);
    // A 124-byte info header, as newer writers make, and 10 more bytes before the pixels.
    bytes.insert(bytes.begin() + 54, 84 + 10, 0);
    put_u32(bytes, 14, 124);
    put_u32(bytes, 10, 54 + 84 + 10);
    EXPECT_EQ(decode_bmp(bytes), bitmap);
}

TEST(Bmp, SizeFieldsThatDoNotMatterAreNotBelieved)
{
    Bitmap bitmap = numbered_bitmap(3, 3);
    std::vector<uint8_t> bytes = encode_bmp(bitmap);
    put_u32(bytes, 2, 1);           // file size
    put_u32(bytes, 34, 0xFFFFFFFF); // pixel data size
    EXPECT_EQ(decode_bmp(bytes), bitmap);
    bytes.resize(bytes.size() + 100, 0xAB); // bytes after the picture
    EXPECT_EQ(decode_bmp(bytes), bitmap);
}

TEST(Bmp, EverythingElseIsRefusedWithTheReason)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        const char* reason;
    };
    const Case cases[] = {
        { "no bytes", [](auto& b) { b.clear(); }, "too short to be a BMP file (0 bytes)" },
        { "file header only", [](auto& b) { b.resize(14); }, "too short to be a BMP file" },
        { "info header cut", [](auto& b) { b.resize(40); }, "headers are cut short (40 bytes" },
        { "headers only", [](auto& b) { b.resize(54); }, "pixel data is cut short: 24 bytes needed from offset 54, the file has 54" },
        { "last byte missing", [](auto& b) { b.pop_back(); }, "pixel data is cut short" },
        { "other signature", [](auto& b) { b[1] = 'A'; }, "does not start with \"BM\"" },
        { "OS/2 header", [](auto& b) { put_u32(b, 14, 12); }, "12-byte info header is an old layout" },
        { "huge info header", [](auto& b) { put_u32(b, 14, 0xFFFFFFFF); }, "headers are cut short" },
        { "two planes", [](auto& b) { put_u16(b, 26, 2); }, "2 colour planes" },
        { "32 bits", [](auto& b) { put_u16(b, 28, 32); }, "32 bits per pixel; only 24-bit pictures" },
        { "8 bits", [](auto& b) { put_u16(b, 28, 8); }, "8 bits per pixel" },
        { "run-length", [](auto& b) { put_u32(b, 30, 1); }, "compressed (method 1)" },
        { "bit fields", [](auto& b) { put_u32(b, 30, 3); }, "compressed (method 3)" },
        { "negative width", [](auto& b) { put_u32(b, 18, static_cast<uint32_t>(-3)); }, "size -3 x 2 is not supported" },
        { "too wide", [](auto& b) { put_u32(b, 18, 32769); }, "size 32769 x 2 is not supported" },
        { "too tall upside down", [](auto& b) { put_u32(b, 22, static_cast<uint32_t>(-32769)); }, "is not supported" },
        { "most negative height", [](auto& b) { put_u32(b, 22, 0x80000000); }, "is not supported" },
        { "largest size, no data", [](auto& b) { put_u32(b, 18, 32768); put_u32(b, 22, 32768); },
          "pixel data is cut short: 3221225472 bytes needed" },
        { "pixels past the end", [](auto& b) { put_u32(b, 10, 0xFFFFFFF0); }, "pixel data is cut short" },
        { "pixels inside the headers", [](auto& b) { put_u32(b, 10, 20); }, "offset 20 lies inside its headers" },
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = encode_bmp(numbered_bitmap(3, 2));
        c.change(bytes);
        std::string error = error_of([&] { decode_bmp(bytes); });
        EXPECT_THAT(error, HasSubstr("BMP data: ")) << c.what;
        EXPECT_THAT(error, HasSubstr(c.reason)) << c.what;
    }
}

TEST(Bmp, FilesByPath)
{
    TempFolder folder;
    auto file = folder / "\xED\x95\x9C.bmp"; // a Korean file name, UTF-8 on disk
    Bitmap bitmap = numbered_bitmap(7, 5);
    write_bmp(file, bitmap);
    EXPECT_EQ(std::filesystem::file_size(file), 54u + 24 * 5);
    EXPECT_EQ(read_bmp(file), bitmap);

    write_bmp(file, Bitmap(1, 1)); // replaces, not appends
    EXPECT_EQ(std::filesystem::file_size(file), 58u);
}

TEST(Bmp, FileErrorsNameTheFile)
{
    TempFolder folder;
    auto missing = folder / "missing.bmp";
    EXPECT_EQ(error_of([&] { read_bmp(missing); }), "cannot open " + missing.string() + ": No such file or directory");

    auto in_missing_folder = folder / "no/such/folder/x.bmp";
    EXPECT_EQ(error_of([&] { write_bmp(in_missing_folder, Bitmap(1, 1)); }),
              "cannot create " + in_missing_folder.string() + ": No such file or directory");

    auto short_file = folder / "short.bmp";
    write_bmp(short_file, Bitmap(1, 1));
    std::filesystem::resize_file(short_file, 20);
    EXPECT_THAT(error_of([&] { read_bmp(short_file); }),
                HasSubstr("BMP file " + short_file.string() + ": its headers are cut short"));

    EXPECT_THAT(error_of([&] { read_bmp(folder.path()); }), HasSubstr("cannot read " + folder.path().string()));
}
