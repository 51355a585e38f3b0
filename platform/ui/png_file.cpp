#include "platform/ui/png_file.h"

#include "platform/base/error.h"
#include "platform/base/file_bytes.h"

#include <cairo.h>

namespace tuvi::ui {

void write_png(const image::Bitmap& bitmap, const std::filesystem::path& file)
{
    if (bitmap.empty())
        throw base::Error(base::path_for_message(file) + ": there is nothing to write, the picture is empty.");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.width(), bitmap.height());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < bitmap.height(); ++y) {
        auto row = bitmap.row(y);
        auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < bitmap.width(); ++x)
            out[x] = (uint32_t(row[x * 3]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3 + 2];
    }
    cairo_surface_mark_dirty(surface);
    cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw base::Error(base::path_for_message(file) + ": the picture cannot be written ("
            + cairo_status_to_string(status) + "); check that the folder exists and is writable.");
}

}
