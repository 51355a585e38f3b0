#include "platform/browser/html_document.h"

#include "platform/browser/page.h"

namespace tuvi::browser {

HtmlDocument::HtmlDocument(std::unique_ptr<Page> page)
    : m_page(std::move(page))
{
}

HtmlDocument::~HtmlDocument() = default;

HtmlWindow& HtmlDocument::parentWindow()
{
    return m_page->window();
}

std::string HtmlDocument::url() const
{
    return m_page->url().href();
}

}
