#pragma once

// --screenshot FILE.png: the page of a browser as it stands, drawn at a viewport of the given
// size and written as a PNG file.

#include "host/page_size.h"
#include "platform/browser/web_browser.h"

#include <filesystem>

namespace tuvi::host {

// Throws tuvi::base::Error when the file cannot be written.
void write_screenshot(browser::WebBrowser& browser, PageSize size, const std::filesystem::path& file);

}
