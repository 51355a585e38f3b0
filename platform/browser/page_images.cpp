#include "platform/browser/page_images.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/browser/fetch.h"
#include "platform/image/bmp.h"
#include "platform/image/jpeg.h"
#include "platform/ui/png_file.h"

#include <span>

namespace tuvi::browser {

image::Bitmap decode_picture(std::string_view bytes)
{
    auto span = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (bytes.starts_with("BM"))
        return image::decode_bmp(span);
    if (bytes.starts_with("\xFF\xD8"))
        return image::decode_jpeg(span);
    if (bytes.starts_with("\x89PNG"))
        return ui::decode_png(bytes);
    throw base::Error("this is not a BMP, JPEG or PNG picture");
}

PageImages::PageImages(Url base, std::chrono::milliseconds fetch_limit, std::function<void(const std::string&)> problem)
    : m_base(std::move(base))
    , m_fetch_limit(fetch_limit)
    , m_problem(std::move(problem))
{
}

const ui::PictureSurface& PageImages::picture(std::string_view source, std::string_view base_url)
{
    static const ui::PictureSurface none;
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
        entry->second = ui::PictureSurface(decode_picture(fetch(address, m_fetch_limit).bytes));
    } catch (const base::Error& error) {
        if (m_problem)
            m_problem("the picture " + address.display_name() + " is not shown: " + base::ansi_to_utf8(error.message()));
    }
    return entry->second;
}

}
