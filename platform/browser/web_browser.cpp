#include "platform/browser/web_browser.h"

#include "platform/base/text.h"
#include "platform/browser/page.h"
#include "platform/browser/page_charset.h"
#include "platform/browser/ole_window.h"
#include "platform/browser/page_outline.h"
#include "platform/browser/scoped_count.h"
#include "platform/browser/script/script_text.h"
#include "platform/base/error.h"
#include "platform/ui/handler.h"

#include <cairo.h>
#include <cmath>
#include <iostream>

namespace tuvi::browser {

namespace {

ConsoleSink& console_sink()
{
    static ConsoleSink sink;
    return sink;
}

}

void set_console_sink(ConsoleSink sink) { console_sink() = std::move(sink); }

WebBrowser::WebBrowser(ui::Component* owner)
    : ui::Control(owner)
{
    m_input.on_page_click = [this](const std::string& script) {
        if (m_document)
            m_document->page().run(utf8_to_script(script), m_document->page().name() + " (onclick)", 1);
    };
}

WebBrowser::~WebBrowser() = default;

void WebBrowser::Navigate(std::u16string_view address)
{
    if (m_document && m_document->page().running_script())
        throw base::Error("A page cannot replace itself from inside its own script; navigate from a timer instead.");
    if (m_loading > 0)
        throw base::Error("The browser is still loading a page; navigate once it has loaded.");
    ScopedCount loading(m_loading);
    Url url = parse_address(base::utf16_to_utf8(address));
    ui::call_handler(on_before_navigate2, base::utf8_to_utf16(url.href()));
    Fetched fetched = fetch(url, m_http_time_limit);
    std::string html = page_text_utf8(fetched.bytes, fetched.content_type);
    PageOutline outline = outline_page(html);
    m_view.reset();
    m_loader.reset();
    m_document.reset();
    PageHost host = page_host(url);
    m_document.reset(new HtmlDocument(std::make_unique<Page>(url, host)));
    m_document->page().load(outline);
    // Laid out as far as the page was run: past the depth the browser allows nothing was parsed.
    m_loader = std::make_unique<FetchLoader>(m_http_time_limit);
    m_view = std::make_unique<PageView>(std::string_view(html).substr(0, outline.read_bytes), outline, url,
        [this](int key) { return object_form(key); }, *m_loader, host.problem);
    // A control of the page that changes is drawn again where its box shows it.
    m_view->on_invalidate = [self = ui::WeakRef<WebBrowser>(this)](ui::Rect area) {
        if (WebBrowser* browser = self.get())
            browser->invalidate(area);
    };
    invalidate();
}

PageView* WebBrowser::view()
{
    ScopedCount loading(m_loading);
    if (m_view)
        m_view->layout(width(), height());
    return m_view.get();
}

std::string WebBrowser::document_title()
{
    return m_view ? m_view->title() : std::string();
}

void WebBrowser::draw(cairo_t* cairo) const
{
    if (!m_view)
        return;
    ScopedCount loading(m_loading);
    m_view->layout(width(), height());
    // Only the part being drawn again is laid down: litehtml leaves out what lies outside it.
    double left = 0, top = 0, right = 0, bottom = 0;
    cairo_clip_extents(cairo, &left, &top, &right, &bottom);
    ui::Rect clip { static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
        static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom)) };
    m_view->draw(cairo, ui::intersection(clip, { 0, 0, width(), height() }));
}

ui::Form* WebBrowser::object_form(int key) const
{
    com::IDispatch* object = m_document ? m_document->page().dom().object(key) : nullptr;
    if (!object)
        return nullptr;
    com::ComPtr<IOleWindow> window = com::ComPtr<com::IDispatch>(object).query<IOleWindow>();
    ui::Form* form = nullptr;
    if (!window || com::FAILED(window->GetWindow(&form)))
        return nullptr;
    return form;
}

PageHost WebBrowser::page_host(const Url& url)
{
    PageHost host;
    std::string page_name = url.path.substr(url.path.rfind('/') + 1);
    host.console_line = [this, page_name](const std::string& line) {
        if (on_console_message)
            ui::call_handler(on_console_message, line);
        else if (console_sink())
            console_sink()(page_name, line);
        else
            std::cout << line << std::endl;
    };
    host.problem = [this](const std::string& report) {
        if (on_script_error)
            ui::call_handler(on_script_error, report);
        else
            std::cerr << report << std::endl;
    };
    host.window_close = [this] { ui::call_handler(on_window_close); };
    host.fetch_limit = m_http_time_limit;
    host.script_limits = m_script_limits;
    return host;
}

}
