#include "platform/browser/page_images.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/browser/fetch.h"
#include "platform/image/bmp.h"
#include "platform/image/jpeg.h"

#include <cairo.h>
#include <cstring>
#include <span>

namespace tuvi::browser {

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

// Transparent parts are laid on white, the page's usual ground.
image::Bitmap decode_png(std::string_view bytes)
{
    PngSource source { bytes };
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read_png, &source);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw base::Error("the PNG picture is damaged");
    }
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cairo = cairo_create(flat);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_paint(cairo);
    cairo_set_source_surface(cairo, surface, 0, 0);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    cairo_surface_flush(flat);
    image::Bitmap bitmap(width, height);
    const unsigned char* data = cairo_image_surface_get_data(flat);
    int stride = cairo_image_surface_get_stride(flat);
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            bitmap.set_pixel(x, y, { uint8_t(in[x] >> 16), uint8_t(in[x] >> 8), uint8_t(in[x]) });
    }
    cairo_surface_destroy(flat);
    return bitmap;
}

}

image::Bitmap decode_picture(std::string_view bytes)
{
    auto span = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (bytes.starts_with("BM"))
        return image::decode_bmp(span);
    if (bytes.starts_with("\xFF\xD8"))
        return image::decode_jpeg(span);
    if (bytes.starts_with("\x89PNG"))
        return decode_png(bytes);
    throw base::Error("this is not a BMP, JPEG or PNG picture");
}

PageImages::PageImages(Url base, std::chrono::milliseconds fetch_limit, std::function<void(const std::string&)> problem)
    : m_base(std::move(base))
    , m_fetch_limit(fetch_limit)
    , m_problem(std::move(problem))
{
}

const image::Bitmap& PageImages::picture(std::string_view source, std::string_view base_url)
{
    static const image::Bitmap none;
    if (source.empty())
        return none;
    Url address;
    try {
        address = resolve(base_url.empty() ? m_base : parse_address(base_url), source);
    } catch (const base::Error& error) {
        return none;
    }
    auto [entry, added] = m_pictures.try_emplace(address.href());
    if (!added)
        return entry->second;
    try {
        entry->second = decode_picture(fetch(address, m_fetch_limit).bytes);
    } catch (const base::Error& error) {
        if (m_problem)
            m_problem("the picture " + address.display_name() + " is not shown: " + base::ansi_to_utf8(error.message()));
    }
    return entry->second;
}

}
