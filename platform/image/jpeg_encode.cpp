#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/file_bytes.h"
#include "platform/image/jpeg.h"
#include "platform/image/jpeg_errors.h"

#include <cstdlib>

namespace tuvi::image {

namespace {

// One encode's state, outside the function that calls setjmp (see jpeg_errors.h). libjpeg's memory
// destination allocates the output with malloc and hands it back here.
struct Encoder {
    Encoder() { info.err = install_jpeg_errors(errors); }
    ~Encoder()
    {
        jpeg_destroy_compress(&info);
        std::free(output);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    JpegErrors errors;
    jpeg_compress_struct info {};
    unsigned char* output { nullptr };
    unsigned long output_size { 0 };
};

bool compress(Encoder& encoder, const Bitmap& bitmap)
{
    if (setjmp(encoder.errors.jump))
        return false;
    jpeg_create_compress(&encoder.info);
    jpeg_mem_dest(&encoder.info, &encoder.output, &encoder.output_size);
    encoder.info.image_width = static_cast<JDIMENSION>(bitmap.width());
    encoder.info.image_height = static_cast<JDIMENSION>(bitmap.height());
    encoder.info.input_components = Bitmap::bytes_per_pixel;
    encoder.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&encoder.info);
    jpeg_start_compress(&encoder.info, TRUE);
    while (encoder.info.next_scanline < encoder.info.image_height) {
        // libjpeg takes rows as writable pointers but only reads them.
        JSAMPROW row = const_cast<JSAMPLE*>(bitmap.row(static_cast<int>(encoder.info.next_scanline)).data());
        jpeg_write_scanlines(&encoder.info, &row, 1);
    }
    jpeg_finish_compress(&encoder.info);
    return true;
}

std::vector<uint8_t> encode(const Bitmap& bitmap, const std::string& target)
{
    if (bitmap.empty())
        throw base::Error(base::format("%s: a bitmap of %d x %d pixels has nothing to store", target.c_str(),
                                       bitmap.width(), bitmap.height()));
    Encoder encoder;
    if (!compress(encoder, bitmap))
        throw base::Error(target + ": " + encoder.errors.message);
    return { encoder.output, encoder.output + encoder.output_size };
}

}

std::vector<uint8_t> encode_jpeg(const Bitmap& bitmap)
{
    return encode(bitmap, "JPEG data");
}

void write_jpeg(const std::filesystem::path& file, const Bitmap& bitmap)
{
    base::write_file_bytes(file, encode(bitmap, "JPEG file " + base::path_for_message(file)));
}

}
