#include "platform/browser/html_window.h"

#include "platform/browser/page.h"

namespace tuvi::browser {

void HtmlWindow::execScript(std::u16string_view text, std::u16string_view language)
{
    m_page.exec_script(text, language);
}

bool HtmlWindow::closed() const
{
    return m_page.closed();
}

}
