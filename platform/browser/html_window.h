#pragma once

// The window of a loaded page, as the document's parentWindow gives it: what a control uses to
// run its statements in the page. It lives as long as its document. UI thread only.

#include <string_view>

namespace tuvi::browser {

class Page;

class HtmlWindow {
public:
    explicit HtmlWindow(Page& page)
        : m_page(page)
    {
    }
    HtmlWindow(const HtmlWindow&) = delete;
    HtmlWindow& operator=(const HtmlWindow&) = delete;

    // Runs `text` in the page's global scope, as its own scripts run: its var and function
    // declarations become globals. `language` must name JavaScript: "JavaScript" or "JScript"
    // in any case (empty counts as JavaScript, the page's default language).
    // Throws tuvi::base::Error for another language or a script error (the error is reported
    // like any uncaught error of the page, too).
    void execScript(std::u16string_view text, std::u16string_view language);

    // True once the page has called window.close(); its timers have stopped then.
    bool closed() const;

private:
    Page& m_page;
};

}
