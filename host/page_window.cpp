#include "host/page_window.h"

namespace tuvi::host {

namespace {

constexpr const char* k_untitled = "tuvi";

}

std::string PageWindow::title()
{
    std::string title = m_browser.document_title();
    return title.empty() ? k_untitled : title;
}

}
