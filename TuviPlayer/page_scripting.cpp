// How statements reach the player page, how the page is loaded and initialised, and how the media
// name chooses the page's media player object.

#include "TuviPlayer/TuviPlayer.h"

#include "TuviPlayer/player_statements.h"

#include "platform/base/text.h"
#include "platform/ui/handler.h"

#include <exception>

namespace tuvi::player {

void TTuviPlayerLibrary::ExecScript(const std::string& statement)
{
    if (!m_model.page_connected())
        return;
    ui::call_handler(on_exec_script, statement);
    browser::HtmlDocument* document = WPlayer.Document();
    if (!document)
        return;
    try {
        document->parentWindow().execScript(base::ansi_to_utf16(statement), u"JavaScript");
    } catch (const std::exception&) {
        // The page reports its own script errors; a statement it could not run changes nothing here.
    }
}

void TTuviPlayerLibrary::WriteFileName(std::string file_name)
{
    m_model.select_media(std::move(file_name));
    ExecScript(statement::media(m_model));
}

void TTuviPlayerLibrary::WriteInitPlayerURL(const std::string& url)
{
    // Appended even after a query of its own: the page looks for "InitPort=" wherever it stands.
    std::string address = url + "?InitPort=" + std::to_string(m_model.event_port());
    WPlayer.Navigate(base::ansi_to_utf16(address));
    m_model.set_init_player_url(std::move(address));
}

void TTuviPlayerLibrary::SendInitScript()
{
    for (const std::string& script : statement::init(m_model))
        ExecScript(script);
    UsageTimer.set_tag(0);
}

}
