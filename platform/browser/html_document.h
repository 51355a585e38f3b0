#pragma once

// A loaded page, as a browser's Document gives it: its address and its window. A WebBrowser
// makes one per navigation and destroys it at the next, with everything the page made (its
// script heap, timers and controls). UI thread only.

#include "platform/browser/html_window.h"

#include <memory>
#include <string>

namespace tuvi::browser {

class HtmlDocument {
public:
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    HtmlWindow& parentWindow();
    // The page's address as location.href shows it (UTF-8).
    std::string url() const;

private:
    friend class WebBrowser;
    explicit HtmlDocument(std::unique_ptr<Page> page);
    Page& page() { return *m_page; }

    std::unique_ptr<Page> m_page;
};

}
