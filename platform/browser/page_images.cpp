#include "platform/browser/page_images.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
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

PageImages::PageImages(Url base, ResourceLoader& loader, std::function<void(const std::string&)> problem)
    : m_base(std::move(base))
    , m_loader(loader)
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
    if (address && !m_pictures.contains(address->href())) {
        m_requested.push_back(*address);
        m_loader.want(*address);
    }
}

void PageImages::keep_requested()
{
    std::vector<Url> waiting;
    for (Url& address : std::exchange(m_requested, {})) {
        if (const FetchOutcome* outcome = m_loader.outcome(address))
            keep(address, *outcome);
        else
            waiting.push_back(std::move(address));
    }
    m_requested = std::move(waiting);
}

void PageImages::keep(const Url& address, const FetchOutcome& outcome)
{
    auto [entry, added] = m_pictures.try_emplace(address.href());
    if (!added)
        return;
    try {
        if (!outcome.fetched)
            throw base::Error(outcome.error);
        entry->second = ui::PictureSurface(decode_picture(outcome.fetched->bytes));
    } catch (const base::Error& failure) {
        if (m_problem)
            m_problem("the picture " + address.display_name() + " is not shown: " + failure.utf8());
    }
}

const ui::PictureSurface& PageImages::picture(std::string_view source, std::string_view base_url)
{
    static const ui::PictureSurface none;
    if (!m_requested.empty())
        keep_requested();
    std::optional<Url> address = address_of(source, base_url);
    if (!address)
        return none;
    if (auto known = m_pictures.find(address->href()); known != m_pictures.end())
        return known->second;
    const FetchOutcome* outcome = m_loader.outcome(*address);
    if (!outcome) {
        m_loader.want(*address);
        return none;
    }
    keep(*address, *outcome);
    return m_pictures.at(address->href());
}

}
