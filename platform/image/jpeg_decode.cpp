#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/file_bytes.h"
#include "platform/image/jpeg.h"
#include "platform/image/jpeg_errors.h"

namespace tuvi::image {

namespace {

// Enough for the coefficient arrays of a progressive picture of Bitmap::max_decoded_pixels; libjpeg refuses
// a picture that would need more rather than allocating it.
constexpr long k_library_memory_limit = 512L << 20;

// One decode's state, outside the functions that call setjmp (see jpeg_errors.h). The pixels grow
// row by row as libjpeg delivers them, so memory follows the data that is really there.
struct Decoder {
    Decoder() { info.err = install_jpeg_errors(errors); }
    ~Decoder() { jpeg_destroy_decompress(&info); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    JpegErrors errors;
    jpeg_decompress_struct info {};
    std::vector<uint8_t> pixels;
};

bool read_header(Decoder& decoder, std::span<const uint8_t> bytes)
{
    if (setjmp(decoder.errors.jump))
        return false;
    jpeg_create_decompress(&decoder.info);
    decoder.info.mem->max_memory_to_use = k_library_memory_limit;
    jpeg_mem_src(&decoder.info, bytes.data(), bytes.size());
    jpeg_read_header(&decoder.info, TRUE);
    decoder.info.out_color_space = JCS_RGB;
    return true;
}

bool read_pixels(Decoder& decoder)
{
    if (setjmp(decoder.errors.jump))
        return false;
    jpeg_start_decompress(&decoder.info);
    size_t row_size = size_t(decoder.info.output_width) * Bitmap::bytes_per_pixel;
    while (decoder.info.output_scanline < decoder.info.output_height) {
        decoder.pixels.resize(decoder.pixels.size() + row_size);
        JSAMPROW row = decoder.pixels.data() + decoder.pixels.size() - row_size;
        jpeg_read_scanlines(&decoder.info, &row, 1);
    }
    jpeg_finish_decompress(&decoder.info);
    return true;
}

Bitmap decode(std::span<const uint8_t> bytes, const std::string& source)
{
    Decoder decoder;
    if (!read_header(decoder, bytes))
        throw base::Error(source + ": " + decoder.errors.message);
    check_decoded_size(decoder.info.image_width, decoder.info.image_height, source);
    if (!read_pixels(decoder))
        throw base::Error(source + ": " + decoder.errors.message);
    return Bitmap(static_cast<int>(decoder.info.output_width), static_cast<int>(decoder.info.output_height),
                  std::move(decoder.pixels));
}

}

Bitmap decode_jpeg(std::span<const uint8_t> bytes)
{
    return decode(bytes, "JPEG data");
}

Bitmap read_jpeg(const std::filesystem::path& file)
{
    return decode(base::read_file_bytes(file, Bitmap::max_file_bytes), "JPEG file " + base::path_for_message(file));
}

}
