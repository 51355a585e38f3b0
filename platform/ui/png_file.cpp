#include "platform/ui/png_file.h"

#include "platform/base/error.h"
#include "platform/base/file_bytes.h"
#include "platform/ui/cairo_bitmap.h"

#include <cairo.h>
#include <cstring>
#include <optional>
#include <utility>

namespace tuvi::ui {

namespace {

struct PngSource {
    std::string_view bytes;
    size_t offset { 0 };
};

cairo_status_t read_png(void* closure, unsigned char* data, unsigned int length)
{
    auto* source = static_cast<PngSource*>(closure);
    if (source->bytes.size() - source->offset < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, source->bytes.data() + source->offset, length);
    source->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

// The size the header chunk (IHDR, first after the signature) states: four bytes of length,
// "IHDR", then width and height as big-endian 32-bit numbers. Nothing when the bytes do not
// begin like a PNG picture.
std::optional<std::pair<int64_t, int64_t>> stated_size(std::string_view bytes)
{
    constexpr std::string_view signature = "\x89PNG\r\n\x1A\n";
    constexpr size_t k_width_at = 16;
    constexpr size_t k_header_end = 24;
    if (bytes.size() < k_header_end || !bytes.starts_with(signature) || bytes.substr(12, 4) != "IHDR")
        return std::nullopt;
    auto number = [&](size_t at) {
        int64_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return std::pair { number(k_width_at), number(k_width_at + 4) };
}

}

void write_png(const image::Bitmap& bitmap, const std::filesystem::path& file)
{
    if (bitmap.empty())
        throw base::Error(base::path_for_message(file) + ": there is nothing to write, the picture is empty.");
    cairo_status_t status = cairo_surface_write_to_png(surface_of(bitmap).get(), file.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        throw base::Error(base::path_for_message(file) + ": the picture cannot be written ("
            + cairo_status_to_string(status) + "); check that the folder exists and is writable.");
}

image::Bitmap decode_png(std::string_view bytes)
{
    // Cairo would make the whole surface before reading a single row: 64 KB of PNG can ask for 4 GB.
    std::optional<std::pair<int64_t, int64_t>> size = stated_size(bytes);
    if (!size)
        throw base::Error("the PNG picture is damaged");
    image::check_decoded_size(size->first, size->second, "the PNG picture");
    PngSource source { bytes };
    SurfacePtr surface(cairo_image_surface_create_from_png_stream(read_png, &source));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw base::Error("the PNG picture is damaged");
    SurfacePtr flat(cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(surface.get()),
        cairo_image_surface_get_height(surface.get())));
    {
        CairoPtr cairo(cairo_create(flat.get()));
        cairo_set_source_rgb(cairo.get(), 1, 1, 1);
        cairo_paint(cairo.get());
        cairo_set_source_surface(cairo.get(), surface.get(), 0, 0);
        cairo_paint(cairo.get());
    }
    surface.reset();
    return bitmap_of(flat.get());
}

}
