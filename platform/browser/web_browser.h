#pragma once

// The hosted web browser: a control that shows one page at a time (the player control keeps
// one as WPlayer; the host shows the lecture page in one). Navigate loads a page, runs its
// scripts and creates its objects; Document is the loaded page, whose window runs a control's
// script statements. Once loaded, the page is laid out at the control's size and drawn in it,
// with each object element's control drawn in its box (page_view.h); input() takes the mouse and
// the keyboard for the page (page_input.h).
//
// What a page says goes to the callbacks: console.log lines (standard output when unset),
// uncaught script errors and load problems as "PAGE:LINE: message" (standard error when unset),
// and window.close(). Texts there are UTF-8. UI thread only; a loop must be current.

#include "platform/browser/fetch.h"
#include "platform/browser/html_document.h"
#include "platform/browser/page_input.h"
#include "platform/browser/page_view.h"
#include "platform/browser/script/script_limits.h"
#include "platform/browser/url.h"
#include "platform/ui/control.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tuvi::browser {

struct PageHost;

// Where the console lines of browsers without an on_console_message of their own go (the browsers
// controls keep, such as the player's WPlayer), with the file name of the page that wrote them
// (its path's last part, without the query); standard output, bare, while none is set. A host
// sets it to tell those pages' lines apart from its own page's.
using ConsoleSink = std::function<void(const std::string& page_name, const std::string& line)>;
void set_console_sink(ConsoleSink sink);

class WebBrowser : public ui::Control {
public:
    explicit WebBrowser(ui::Component* owner = nullptr);
    ~WebBrowser() override;

    // Loads the page at `url`: a file path (absolute, or relative to the working directory) or a
    // file://, http:// or https:// URL, each with an optional query that the page sees in
    // location.search. OnBeforeNavigate2 runs first, with the full URL; then the page is read,
    // the previous document goes, and the new one runs its scripts and onload before this
    // returns. Throws tuvi::base::Error when the page cannot be read (the previous document
    // stays then), or when called from a script of the document it would replace. Scripts,
    // stylesheets and pictures load on the loop, which runs on while they are in flight (fetch.h);
    // a Navigate that comes meanwhile (from a timer, say) is refused the same way.
    void Navigate(std::u16string_view url);

    // The loaded page, or null before the first load.
    HtmlDocument* Document() const { return m_document.get(); }

    // The loaded page laid out at the control's size, or null before the first load.
    PageView* view();
    // The loaded document's title (UTF-8), empty when it has none.
    std::string document_title();
    // The mouse and keyboard of the page, in this control's coordinates.
    PageInput& input() { return m_input; }

    void draw(cairo_t* cairo) const override;

    // How long an http page or script may take to arrive.
    std::chrono::milliseconds http_time_limit() const { return m_http_time_limit; }
    void set_http_time_limit(std::chrono::milliseconds limit) { m_http_time_limit = limit; }

    // How long a page's script may run without returning, and how much memory each page's scripts
    // may hold; pages loaded from then on get them.
    const ScriptLimits& script_limits() const { return m_script_limits; }
    void set_script_limits(const ScriptLimits& limits) { m_script_limits = limits; }

    std::function<void(const std::u16string& url)> on_before_navigate2;
    std::function<void(const std::string& line)> on_console_message;
    std::function<void(const std::string& report)> on_script_error;
    std::function<void()> on_window_close;

private:
    PageHost page_host(const Url& url);
    // The form of the loaded page's object element `key`, or null.
    ui::Form* object_form(int key) const;

    std::unique_ptr<HtmlDocument> m_document;
    // What the view reads its stylesheets and pictures with.
    std::unique_ptr<ResourceLoader> m_loader;
    // Declared after the document: it draws the document's controls, so it goes first.
    std::unique_ptr<PageView> m_view;
    PageInput m_input { [this] { return view(); } };
    std::chrono::milliseconds m_http_time_limit { k_default_fetch_limit };
    // How many navigations, layouts and drawings of this browser are under way, each of which may
    // run the loop while it loads.
    mutable int m_loading { 0 };
    ScriptLimits m_script_limits;
};

}
