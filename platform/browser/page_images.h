#pragma once

// The pictures a page shows (img elements and CSS backgrounds), read once per URL through the
// page's resource loader and kept for the page's life ready to draw, so that a redraw does not
// convert their pixels again. The layout asks for pictures ahead (request), which the loader reads
// together before layout, so that pictures on a server that does not answer cost one time limit in
// all; picture() only takes what the loader has read, and a picture it has not read yet shows as
// nothing until it has. BMP, JPEG and PNG are read; a picture that cannot be read is reported once
// and shows as nothing. UI thread only.

#include "platform/browser/fetch.h"
#include "platform/browser/resource_loader.h"
#include "platform/browser/url.h"
#include "platform/image/bitmap.h"
#include "platform/ui/painting.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvi::browser {

class PageImages {
public:
    PageImages(Url base, ResourceLoader& loader, std::function<void(const std::string&)> problem);

    // The picture `source` names (relative to `base_url` when given, else to the page), empty when
    // it cannot be read.
    const ui::PictureSurface& picture(std::string_view source, std::string_view base_url = {});
    // Notes a picture the page will want, for the loader to read with the others that are noted.
    void request(std::string_view source, std::string_view base_url = {});

private:
    std::optional<Url> address_of(std::string_view source, std::string_view base_url) const;
    // Keeps the requested pictures the loader has read, in the order they were requested.
    void keep_requested();
    void keep(const Url& address, const FetchOutcome& outcome);

    Url m_base;
    ResourceLoader& m_loader;
    std::function<void(const std::string&)> m_problem;
    std::map<std::string, ui::PictureSurface> m_pictures; // by resolved URL
    std::vector<Url> m_requested; // not yet kept
};

// A picture from its bytes, told apart by their first bytes. Throws tuvi::base::Error.
image::Bitmap decode_picture(std::string_view bytes);

}
