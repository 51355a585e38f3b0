// The lecture page end to end under the host: the three controls created from its object elements
// with their params, the player page loaded by the player control and connected back through its
// event sender, play, speed, seek, two picture bookmarks from the frame block (written here, as
// the page's streaming player would) ending as tiles in the bookmark file, and a recording chosen
// in the record dialog and stopped after a question, both answered from the command line.

#include "tools/framewriter/frame_writer.h"

#include "platform/base/file_bytes.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/support/host_run.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace tuvi;
using namespace tuvi::test;
using testing::HasSubstr;
using testing::IsSupersetOf;

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}

TEST(LecturePage, ALectureRunsFromItsPageToTheBookmarkFile)
{
    TempRegistry::use();
    TempFolder folder;
    std::string output;
    ASSERT_EQ(run_host(folder.path(),
                  "register '" TUVI_PLAYER_LIBRARY "' '" TUVI_BOOKMARK_LIBRARY "' '" TUVI_SENDER_LIBRARY "'", output),
        0)
        << output;
    std::filesystem::create_directory_symlink(TUVI_PAGES, folder.path() / "pages");
    tools::FrameWriter frame("LEC0001", image::Bitmap(64, 36), 301000);

    ASSERT_EQ(run_host(folder.path(), "run pages/lecture.html --answer RadioButton2 --answer yes --for 40", output), 0);

    std::vector<std::string> lines = lines_of(output);
    EXPECT_THAT(lines,
        IsSupersetOf({
            "player.html: Kinoplay.MediaFile=\"/lectures/LEC0001.mp4\"",
            "player.html: initBookmark(\"LEC0001\")",
            "MediaEvent(2, \xEC\x9E\xAC\xEC\x83\x9D\xEC\xA4\x91)", // 재생중
            "playing: 600000 ms, speed 0",
            "player.html: setSpeed(2)",
            "player.html: Kinoplay.SetPosition(300000)",
            "BookmarkEvent(301, bookmarks/temp/LEC0001_001.jpg)",
            "player.html: VODRecord(\"LEC0001\")",
            "recording mode 2",
            "BookmarkEvent(301, bookmarks/temp/LEC0001_002.jpg)",
            "player.html: StopRecord()",
            "MediaEvent(3, \xEC\x9D\xBC\xEC\x8B\x9C\xEC\xA0\x95\xEC\xA7\x80)", // 일시정지
            "saved 2 bookmarks in bookmarks/onlinebm_LEC0001.tbm",
        }))
        << output;
    EXPECT_THAT(output, HasSubstr("dialog: Tuvi \xED\x86\xB5\xED\x95\xA9\xEC\x9E\xAC\xEC\x83\x9D\xEA\xB8\xB0 | VOD "));
    EXPECT_THAT(output, HasSubstr(" | RadioButton2\n"));
    EXPECT_THAT(output, HasSubstr(" | yes\n"));

    std::vector<uint8_t> file = base::read_file_bytes(folder.path() / "bookmarks" / "onlinebm_LEC0001.tbm");
    ASSERT_GE(file.size(), 35u);
    EXPECT_EQ(std::string(file.begin() + 32, file.begin() + 35), "002");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "bookmarks" / "temp" / "LEC0001_002.jpg"));
}
