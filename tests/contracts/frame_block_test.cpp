// The shared frame block as the other process sees it. Its writer or reader is another program,
// so the fixture below states the documented layout in literal bytes (offsets 0, 268, 272, 276,
// 278, 280, little-endian) instead of through our own layout constants: a wrong offset shared by
// our reader and our writer would otherwise pass every test and fail only against that program.

#include "contracts/frame_block.h"

#include "platform/kernel/named_mapping.h"
#include "tests/platform/kernel/unique_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

using namespace tuvi;

namespace {

// A time above 65,535 ms: a 16-bit read or write of FrameTimeMs loses its top half.
constexpr uint32_t k_time_ms = 70197; // 0x00011235

struct Field {
    const char* name;
    size_t at;
    std::vector<uint8_t> bytes;
};

// A 2 x 2 picture at 24 bits as the other program leaves it: header fields at their documented
// offsets, rows bottom-up, B, G, R per pixel, no row padding.
const std::vector<Field>& documented_fields()
{
    static const std::vector<Field> fields {
        { "FrameReady", 0, { 0x01, 0x00 } },
        { "FrameTimeMs", 268, { 0x35, 0x12, 0x01, 0x00 } },
        { "FrameBitCount", 272, { 0x18, 0x00 } },
        { "FrameWidth", 276, { 0x02, 0x00 } },
        { "FrameHeight", 278, { 0x02, 0x00 } },
        { "pixels", 280,
            {
                0x01, 0x02, 0x03, 0x04, 0x05, 0x06, // bottom row: left, right
                0x11, 0x12, 0x13, 0x14, 0x15, 0x16, // top row: left, right
            } },
    };
    return fields;
}

constexpr size_t k_block_size = 280 + 2 * 2 * 3;

// The documented fields over bytes the layout does not name, which the reader must not read.
std::vector<uint8_t> documented_block(uint8_t filler)
{
    std::vector<uint8_t> block(k_block_size, filler);
    for (const Field& field : documented_fields())
        std::copy(field.bytes.begin(), field.bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(field.at));
    return block;
}

}

TEST(FrameBlockLayout, TheReaderFindsEachFieldAtItsDocumentedOffset)
{
    for (const uint8_t filler : { 0x00, 0xEE }) {
        std::optional<contracts::FramePicture> frame = contracts::parse_frame_block(documented_block(filler));
        ASSERT_TRUE(frame) << int(filler);
        EXPECT_EQ(frame->time_ms, k_time_ms) << int(filler);
        EXPECT_EQ(frame->bit_count, 24) << int(filler);
        EXPECT_EQ(frame->width, 2) << int(filler);
        EXPECT_EQ(frame->height, 2) << int(filler);

        image::Bitmap picture = contracts::frame_bitmap(*frame);
        EXPECT_EQ(picture.pixel(0, 1), (image::Rgb { 0x03, 0x02, 0x01 })) << "the first row is the bottom one";
        EXPECT_EQ(picture.pixel(1, 1), (image::Rgb { 0x06, 0x05, 0x04 }));
        EXPECT_EQ(picture.pixel(0, 0), (image::Rgb { 0x13, 0x12, 0x11 }));
        EXPECT_EQ(picture.pixel(1, 0), (image::Rgb { 0x16, 0x15, 0x14 }));
    }
}

TEST(FrameBlockLayout, AThirtyTwoBitPictureSkipsTheFourthByteOfEachPixel)
{
    std::vector<uint8_t> block(280 + 2 * 4, 0);
    block[0] = 0x01;
    block[272] = 0x20; // 32 bits
    block[276] = 0x02;
    block[278] = 0x01;
    const uint8_t pixels[] = { 0x01, 0x02, 0x03, 0xFF, 0x04, 0x05, 0x06, 0xFF };
    std::copy(std::begin(pixels), std::end(pixels), block.begin() + 280);
    std::optional<contracts::FramePicture> frame = contracts::parse_frame_block(block);
    ASSERT_TRUE(frame);
    image::Bitmap picture = contracts::frame_bitmap(*frame);
    EXPECT_EQ(picture.pixel(0, 0), (image::Rgb { 0x03, 0x02, 0x01 }));
    EXPECT_EQ(picture.pixel(1, 0), (image::Rgb { 0x06, 0x05, 0x04 }));
}

TEST(FrameBlockLayout, AReadyWordOfZeroIsNoPictureWhateverFollows)
{
    std::vector<uint8_t> block = documented_block(0xEE);
    block[0] = 0x00;
    block[1] = 0x00;
    EXPECT_FALSE(contracts::parse_frame_block(block));
    block[1] = 0x01; // the word's high byte alone says ready
    EXPECT_TRUE(contracts::parse_frame_block(block));
}

TEST(FrameBlockLayout, TheWriterPutsEachFieldAtItsDocumentedOffset)
{
    const std::string key = test::unique_kernel_name("frame-layout");
    contracts::FrameBlockWriter writer(key, 2, 2);
    auto block = kernel::NamedMapping::open_existing(key);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->size(), k_block_size);

    image::Bitmap picture(2, 2);
    picture.set_pixel(0, 1, { 0x03, 0x02, 0x01 });
    picture.set_pixel(1, 1, { 0x06, 0x05, 0x04 });
    picture.set_pixel(0, 0, { 0x13, 0x12, 0x11 });
    picture.set_pixel(1, 0, { 0x16, 0x15, 0x14 });
    ASSERT_TRUE(writer.place(picture, k_time_ms));

    for (const Field& field : documented_fields()) {
        std::vector<uint8_t> written(field.bytes.size());
        ASSERT_EQ(block->read(field.at, written), written.size()) << field.name;
        EXPECT_EQ(written, field.bytes) << field.name << " at " << field.at;
    }
}
