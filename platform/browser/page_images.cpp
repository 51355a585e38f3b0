#include "platform/browser/page_images.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/browser/fetch.h"
#include "platform/image/bmp.h"
#include "platform/image/jpeg.h"
#include "platform/ui/png_file.h"

#include <span>
#include <utility>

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

std::optional<Url> PageImages::address_of(std::string_view source, std::string_view base_url) const
{
    if (source.empty())
        return std::nullopt;
    try {
        return resolve(base_url.empty() ? m_base : parse_address(base_url), source);
    } catch (const base::Error&) {
        return std::nullopt;
    }
}

void PageImages::request(std::string_view source, std::string_view base_url)
{
    std::optional<Url> address = address_of(source, base_url);
    if (address && !m_pictures.contains(address->href()))
        m_requested.push_back(*address);
}

void PageImages::read_requested()
{
    std::vector<Url> requested = std::exchange(m_requested, {});
    std::erase_if(requested, [&](const Url& address) { return m_pictures.contains(address.href()); });
    std::vector<FetchOutcome> outcomes = fetch_all(requested, m_fetch_limit);
    for (size_t i = 0; i < requested.size(); ++i)
        keep(requested[i], outcomes[i].fetched, outcomes[i].error);
}

void PageImages::keep(const Url& address, const std::optional<Fetched>& fetched, const std::string& error)
{
    auto [entry, added] = m_pictures.try_emplace(address.href());
    if (!added)
        return;
    try {
        if (!fetched)
            throw base::Error(error);
        entry->second = ui::PictureSurface(decode_picture(fetched->bytes));
    } catch (const base::Error& failure) {
        if (m_problem)
            m_problem("the picture " + address.display_name() + " is not shown: " + failure.utf8());
    }
}

const ui::PictureSurface& PageImages::picture(std::string_view source, std::string_view base_url)
{
    static const ui::PictureSurface none;
    if (!m_requested.empty())
        read_requested();
    std::optional<Url> address = address_of(source, base_url);
    if (!address)
        return none;
    if (auto known = m_pictures.find(address->href()); known != m_pictures.end())
        return known->second;
    std::vector<FetchOutcome> outcome = fetch_all({ *address }, m_fetch_limit);
    keep(*address, outcome[0].fetched, outcome[0].error);
    return m_pictures.at(address->href());
}

}
