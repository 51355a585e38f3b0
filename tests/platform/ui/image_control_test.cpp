#include "platform/ui/image_control.h"

#include "platform/base/error.h"
#include "platform/image/bmp.h"
#include "platform/base/file_bytes.h"
#include "platform/image/jpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace tuvi::ui;
using tuvi::image::Bitmap;
using tuvi::image::Rgb;

namespace {

// A 7 x 5 picture: red left half, blue right half.
Bitmap two_colours()
{
    Bitmap bitmap(7, 5);
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x)
            bitmap.set_pixel(x, y, x < 4 ? Rgb { 255, 0, 0 } : Rgb { 0, 0, 255 });
    }
    return bitmap;
}

class ImageControlFiles : public testing::Test {
protected:
    ImageControlFiles()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ui-image-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    ~ImageControlFiles() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

}

TEST(ImageControl, PictureIsEmptyUntilSetAndAssignmentCopies)
{
    Image face;
    Image normal;
    EXPECT_TRUE(face.picture().empty());
    EXPECT_FALSE(face.stretch());

    normal.set_picture(two_colours());
    face.assign_picture(normal);
    EXPECT_EQ(face.picture(), two_colours());

    normal.set_picture(Bitmap(1, 1));
    EXPECT_EQ(face.picture(), two_colours()); // a copy, not a share
}

TEST_F(ImageControlFiles, LoadsBmpAndJpegByTheirContent)
{
    // A JPEG snapshot under a .bmp name still loads: the bytes decide, not the name.
    tuvi::image::write_bmp(folder / "Check.bmp", two_colours());
    tuvi::image::write_jpeg(folder / "shot.bmp", two_colours());

    Image image;
    image.load_picture(folder / "Check.bmp");
    EXPECT_EQ(image.picture(), two_colours());

    image.load_picture(folder / "shot.bmp");
    ASSERT_EQ(image.picture().width(), 7);
    ASSERT_EQ(image.picture().height(), 5);
    Rgb left = image.picture().pixel(0, 2);
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.b, 60);
}

TEST_F(ImageControlFiles, UnreadablePicturesAreErrorsNamingTheFileAndKeepTheOldPicture)
{
    const uint8_t text[] = { 'h', 'e', 'l', 'l', 'o' };
    tuvi::base::write_file_bytes(folder / "note.jpg", text);
    const uint8_t broken_jpeg[] = { 0xFF, 0xD8, 0xFF, 0xE0, 0x00 };
    tuvi::base::write_file_bytes(folder / "broken.jpg", broken_jpeg);

    Image image;
    image.set_picture(two_colours());
    for (const char* name : { "note.jpg", "broken.jpg", "missing.jpg" }) {
        SCOPED_TRACE(name);
        try {
            image.load_picture(folder / name);
            ADD_FAILURE() << "no error";
        } catch (const tuvi::base::Error& error) {
            EXPECT_NE(error.utf8().find(name), std::string::npos) << error.utf8();
        }
        EXPECT_EQ(image.picture(), two_colours());
    }
}
