// The media name choosing the back end, the initialisation of the page on each connection, and
// the page loaded into WPlayer running the statements.

#include "tests/TuviPlayer/player_bench.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>

using namespace tuvi;
using namespace tuvi::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Tests here drive the controller and check the media fields it keeps and the statements it sends
// to the page.
class PageScripting : public PlayerTest {
protected:
    // What the form knows of its media, for comparing before and after a refused write.
    struct Media {
        std::string file_name;
        player::BackEnd back_end;
        std::string server_ip;
        int32_t server_port;
        int32_t media_item;
        // The defaulted comparison covers all five fields, so a check fails if any one of them
        // changed.
        bool operator==(const Media&) const = default;
    };
    // Takes a snapshot of the media fields, so a test can compare the whole state before and after
    // a write.
    Media media()
    {
        return { model().file_name(), model().back_end(), model().server_ip(), model().server_port(), model().media_item() };
    }
};

}

TEST_F(PageScripting, TheMediaNameChoosesTheBackEnd)
{
    struct Case {
        const char* name;
        Media media;
        const char* statement;
    };
    // The cases run in order on one form and build on each other. A name that does not set a field
    // keeps the value from the row before, so the last two rows keep the server, port and item of
    // the second row.
    const Case cases[] = {
        { "kpl://10.0.0.5/4711:8000", { "kpl://10.0.0.5/4711:8000", player::BackEnd::BackEndKinoplayItem, "10.0.0.5", 8000, 4711 },
            "Kinoplay.ServerIP=\"10.0.0.5\";\r\nKinoplay.ServerPort=8000;\r\nKinoplay.MediaItem=4711;" },
        { "KPL://10.0.0.6/lec/a01.kpl:8001",
            { "/lec/a01.kpl", player::BackEnd::BackEndKinoplayFile, "10.0.0.6", 8001, 4711 },
            "Kinoplay.ServerIP=\"10.0.0.6\";\r\nKinoplay.ServerPort=8001;\r\nKinoplay.AccessMode=4;\r\n"
            "Kinoplay.MediaFile=\"/lec/a01.kpl\";" },
        { "Kpl://10.0.0.5/4711:8000", { "Kpl://10.0.0.5/4711:8000", player::BackEnd::BackEndWmp, "10.0.0.6", 8001, 4711 },
            "WMPPlayer.FileName=\"Kpl://10.0.0.5/4711:8000\";" },
        { "http://media.example/lec/a01.wmv",
            { "http://media.example/lec/a01.wmv", player::BackEnd::BackEndWmp, "10.0.0.6", 8001, 4711 },
            "WMPPlayer.FileName=\"http://media.example/lec/a01.wmv\";" },
    };
    // Connected first, because nothing is sent before the page connects.
    connect_page();
    for (const Case& c : cases) {
        controller().WriteFileName(c.name);
        EXPECT_EQ(media(), c.media) << c.name;
        EXPECT_THAT(take_statements(), ElementsAre(c.statement)) << c.name;
    }
}

// Every refusal of a streaming name is tested where the name is parsed; here, that one leaves the
// form and the page as they were.
TEST_F(PageScripting, ARefusedStreamingNameChangesNothing)
{
    connect_page();
    controller().WriteFileName("kpl://10.0.0.5/4711:8000");
    take_statements();
    Media before = media();
    // Ten colons exceed the part limit, so the write throws.
    EXPECT_THAT(error_of([&] { controller().WriteFileName("kpl://10.0.0.9/1:2:3:4:5:6:7:8:9:10"); }), HasSubstr("at most 10"));
    EXPECT_EQ(media(), before);
    EXPECT_THAT(m_statements, IsEmpty());
}

// On each connection the controller sends the init script for the current back end. For WMP this
// is InitPlayFile with the media and SAMI names. For Kinoplay it is the script URL, server,
// bookmark key and media file, followed by PlayPause(0).
TEST_F(PageScripting, EachConnectionInitialisesThePageForItsBackEnd)
{
    controller().WriteSAMIFileName("http://media.example/a01.smi");
    controller().WriteContentsKey("LEC-A01");
    controller().WriteFileName("lecture.wmv");
    controller().ServerSocketClientConnect(1);
    controller().WriteFileName("kpl://10.0.0.5/4711:8000");
    // A connection resets the tag of UsageTimer to 0.
    form().UsageTimer.set_tag(40);
    controller().ServerSocketClientConnect(2);
    EXPECT_EQ(form().UsageTimer.tag(), 0);
    controller().WriteFileName("kpl://10.0.0.5/lec/a01.kpl:8000");
    // For the file back end, the media file sent is the path "/lec/a01.kpl"; the item back end
    // sent the whole name.
    controller().ServerSocketClientConnect(3);
    EXPECT_THAT(m_statements,
        ElementsAre("InitPlayFile('lecture.wmv','http://media.example/a01.smi');",
            "Kinoplay.ServerIP=\"10.0.0.5\";\r\nKinoplay.ServerPort=8000;\r\nKinoplay.MediaItem=4711;",
            "Kinoplay.WebScriptURL=\"http://media.example/a01.smi\";\r\nKinoplay.ServerIP=\"10.0.0.5\";\r\n"
            "Kinoplay.ServerPort=8000;\r\ninitBookmark(\"LEC-A01\");\r\nKinoplay.MediaFile=\"kpl://10.0.0.5/4711:8000\";",
            "Kinoplay.PlayPause(0);",
            "Kinoplay.ServerIP=\"10.0.0.5\";\r\nKinoplay.ServerPort=8000;\r\nKinoplay.AccessMode=4;\r\n"
            "Kinoplay.MediaFile=\"/lec/a01.kpl\";",
            "Kinoplay.WebScriptURL=\"http://media.example/a01.smi\";\r\nKinoplay.ServerIP=\"10.0.0.5\";\r\n"
            "Kinoplay.ServerPort=8000;\r\ninitBookmark(\"LEC-A01\");\r\nKinoplay.MediaFile=\"/lec/a01.kpl\";",
            "Kinoplay.PlayPause(0);"));
}

// The player page gets "?InitPort=" and the event port appended, even when its URL already has a
// query, as the second write shows.
TEST_F(PageScripting, ThePageIsLoadedWithTheEventPortAndRunsTheStatements)
{
    TempFolder folder;
    std::string page = folder.write("player.html",
                                 "<script>var played = 0; var WMPPlayer = { Play: function () { played++; } };"
                                 "console.log('loaded ' + location.search);</script>")
                           .string();
    std::vector<std::string> console;
    form().WPlayer.on_console_message = [&](const std::string& line) { console.push_back(line); };
    // Script errors from the page are dropped, so the missing InitPlayFile and the bad statement
    // below do not end the test.
    form().WPlayer.on_script_error = [&](const std::string&) {};

    controller().WriteInitPlayerURL(page);
    std::string port = std::to_string(model().event_port());
    EXPECT_EQ(model().init_player_url(), page + "?InitPort=" + port);
    controller().WriteInitPlayerURL(page + "?lecture=1");
    EXPECT_EQ(model().init_player_url(), page + "?lecture=1?InitPort=" + port);
    EXPECT_THAT(console, ElementsAre("loaded ?InitPort=" + port, "loaded ?lecture=1?InitPort=" + port));

    // Runs a line in the page that logs the counter, then returns that last console line.
    auto played = [&] {
        form().WPlayer.Document()->parentWindow().execScript(u"console.log('played ' + played)", u"JavaScript");
        return console.back();
    };
    controller().Play(); // dropped: the page has not connected yet
    EXPECT_EQ(played(), "played 0");
    controller().ServerSocketClientConnect(1); // InitPlayFile is no function of this page: ignored
    controller().Play();
    controller().ExecScript("this is no JavaScript");
    controller().Play();
    // Of the three Play calls, only the two made after the connection reached the page.
    EXPECT_EQ(played(), "played 2");

    // Loading a missing file throws and keeps the last good URL.
    EXPECT_THROW(controller().WriteInitPlayerURL(folder.path().string() + "/missing.html"), base::Error);
    EXPECT_EQ(model().init_player_url(), page + "?lecture=1?InitPort=" + port);
}
