// How statements reach the player page, how the page is loaded and initialised, and how the media
// name chooses the page's media player object.

#include "TuviPlayer/TuviPlayer.h"

#include "TuviPlayer/kpl_name.h"
#include "TuviPlayer/script_text.h"

#include "platform/base/text.h"
#include "platform/ui/handler.h"

#include <exception>

namespace tuvi::player {

void TTuviPlayerLibrary::ExecScript(const std::string& statement)
{
    if (!m_page_connected)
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
    if (!is_kpl_name(file_name)) {
        m_file_name = std::move(file_name);
        m_back_end = BackEndWmp;
        ExecScript("WMPPlayer.FileName=" + quoted_literal(m_file_name) + ";");
        return;
    }
    KplName kpl = parse_kpl_name(file_name);
    m_server_ip = kpl.server_ip;
    m_server_port = kpl.server_port;
    std::string script = "Kinoplay.ServerIP=" + quoted_literal(m_server_ip) + ";\r\nKinoplay.ServerPort="
        + std::to_string(m_server_port) + ";\r\n";
    if (kpl.media_item != 0) {
        m_back_end = BackEndKinoplayItem;
        m_media_item = kpl.media_item;
        m_file_name = std::move(file_name);
        script += "Kinoplay.MediaItem=" + std::to_string(m_media_item) + ";";
    } else {
        m_back_end = BackEndKinoplayFile;
        m_file_name = "/" + kpl.media;
        script += "Kinoplay.AccessMode=4;\r\nKinoplay.MediaFile=" + quoted_literal(m_file_name) + ";";
    }
    ExecScript(script);
}

void TTuviPlayerLibrary::WriteInitPlayerURL(const std::string& url)
{
    // Appended even after a query of its own: the page looks for "InitPort=" wherever it stands.
    std::string address = url + "?InitPort=" + std::to_string(m_event_port);
    WPlayer.Navigate(base::ansi_to_utf16(address));
    m_init_player_url = std::move(address);
}

void TTuviPlayerLibrary::SendInitScript()
{
    if (m_back_end == BackEndWmp) {
        ExecScript("InitPlayFile('" + escaped_for_literal(m_file_name, '\'') + "','"
            + escaped_for_literal(m_sami_file_name, '\'') + "');");
    } else {
        ExecScript("Kinoplay.WebScriptURL=" + quoted_literal(m_sami_file_name) + ";\r\n"
            + "Kinoplay.ServerIP=" + quoted_literal(m_server_ip) + ";\r\n"
            + "Kinoplay.ServerPort=" + std::to_string(m_server_port) + ";\r\n"
            + "initBookmark(" + quoted_literal(m_contents_key) + ");\r\n"
            + "Kinoplay.MediaFile=" + quoted_literal(m_file_name) + ";");
        ExecScript("Kinoplay.PlayPause(0);");
    }
    UsageTimer.set_tag(0);
}

}
