// PNG pictures of pages: read back what is written, and refuse, before decoding, a size no reader
// may decode (a few KB of PNG can state 23000 x 23000 pixels, which would take 4 GB at once).

#include "platform/ui/png_file.h"

#include "platform/base/error.h"
#include "platform/base/file_bytes.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>

#include <string>

using namespace tuvi;
using testing::HasSubstr;

namespace {

// The signature and a header chunk stating the size; the rest of a file, as a bomb's would be.
std::string png_stating(uint32_t width, uint32_t height)
{
    std::string bytes = "\x89PNG\r\n\x1A\n";
    bytes += std::string("\0\0\0\x0D", 4) + "IHDR";
    for (uint32_t number : { width, height })
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((number >> shift) & 0xFF);
    bytes += std::string("\x08\x02\0\0\0", 5) + std::string(4, '\0') + std::string(4096, '\0');
    return bytes;
}

}

TEST(PngFileTest, AWrittenPictureReadsBack)
{
    test::TempFolder folder;
    image::Bitmap picture(40, 30);
    picture.set_pixel(3, 4, { 200, 10, 20 });
    ui::write_png(picture, folder / "p.png");
    std::vector<uint8_t> bytes = base::read_file_bytes(folder / "p.png");
    image::Bitmap back = ui::decode_png({ reinterpret_cast<const char*>(bytes.data()), bytes.size() });
    EXPECT_EQ(back, picture);
}

TEST(PngFileTest, SizesNoReaderMayDecodeAreRefusedBeforeDecoding)
{
    struct Case {
        uint32_t width;
        uint32_t height;
        const char* says;
    };
    const Case cases[] = {
        { 23000, 23000, "23000 x 23000 is not supported" },
        { 8193, 8192, "8193 x 8192 is not supported" },
        { 40000, 1, "40000 x 1 is not supported" },
        { 0xFFFFFFFF, 0xFFFFFFFF, "is not supported" },
    };
    for (const Case& c : cases) {
        std::string error;
        try {
            ui::decode_png(png_stating(c.width, c.height));
        } catch (const base::Error& refused) {
            error = refused.utf8();
        }
        EXPECT_THAT(error, HasSubstr(c.says)) << c.width << " x " << c.height;
    }
    EXPECT_THROW(ui::decode_png("\x89PNG\r\n"), base::Error) << "too short to state a size";
}
