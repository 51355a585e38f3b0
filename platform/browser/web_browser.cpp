#include "platform/browser/web_browser.h"

#include "platform/base/text.h"
#include "platform/browser/page.h"
#include "platform/browser/page_charset.h"
#include "platform/browser/page_outline.h"
#include "platform/browser/utf8_error.h"
#include "platform/ui/handler.h"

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
}

WebBrowser::~WebBrowser() = default;

void WebBrowser::Navigate(std::u16string_view address)
{
    if (m_document && m_document->page().running_script())
        throw utf8_error("A page cannot replace itself from inside its own script; navigate from a timer instead.");
    Url url = parse_address(base::utf16_to_utf8(address));
    ui::call_handler(on_before_navigate2, base::utf8_to_utf16(url.href()));
    Fetched fetched = fetch(url, m_http_time_limit);
    PageOutline outline = outline_page(page_text_utf8(fetched.bytes, fetched.content_type));
    m_document.reset();
    m_document.reset(new HtmlDocument(std::make_unique<Page>(url, page_host(url))));
    m_document->page().load(outline);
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
