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

#include <unistd.h>

#include <string>
#include <vector>

using namespace tuvi;
using namespace tuvi::test;
using testing::HasSubstr;
using testing::IsSupersetOf;

TEST(LecturePage, ALectureRunsFromItsPageToTheBookmarkFile)
{
    TempRegistry::use();
    TempFolder folder;
    std::string output;
    ASSERT_EQ(run_host(folder.path(),
                  "register '" TUVI_PLAYER_LIBRARY "' '" TUVI_BOOKMARK_LIBRARY "' '" TUVI_SENDER_LIBRARY "'", output),
        0)
        << output;
    // The pages under a lecture key of this test's own, so that its frame block is no one else's.
    std::string key = "LEC" + std::to_string(getpid());
    std::vector<uint8_t> page = base::read_file_bytes(std::filesystem::path(TUVI_PAGES) / "lecture.html");
    std::string lecture(page.begin(), page.end());
    for (size_t at; (at = lecture.find("LEC0001")) != std::string::npos;)
        lecture.replace(at, 7, key);
    folder.write("pages/lecture.html", lecture);
    std::filesystem::copy_file(std::filesystem::path(TUVI_PAGES) / "player.html", folder / "pages/player.html");
    tools::FrameWriter frame(key, image::Bitmap(64, 36), 301000);

    ASSERT_EQ(run_host(folder.path(), "run pages/lecture.html --answer RadioButton2 --answer yes --for 40", output), 0);

    const std::vector<std::string> expected {
        "player.html: Kinoplay.MediaFile=\"/lectures/" + key + ".mp4\"",
        "player.html: initBookmark(\"" + key + "\")",
        "MediaEvent(2, \xEC\x9E\xAC\xEC\x83\x9D\xEC\xA4\x91)", // 재생중
        "playing: 600000 ms, speed 0",
        "player.html: setSpeed(2)",
        "player.html: Kinoplay.SetPosition(300000)",
        "BookmarkEvent(301, bookmarks/temp/" + key + "_001.jpg)",
        "player.html: VODRecord(\"" + key + "\")",
        "recording mode 2",
        "BookmarkEvent(301, bookmarks/temp/" + key + "_002.jpg)",
        "player.html: StopRecord()",
        "MediaEvent(3, \xEC\x9D\xBC\xEC\x8B\x9C\xEC\xA0\x95\xEC\xA7\x80)", // 일시정지
        "saved 2 bookmarks in bookmarks/onlinebm_" + key + ".tbm",
    };
    EXPECT_THAT(lines_of(output), IsSupersetOf(expected)) << output;
    EXPECT_THAT(output, HasSubstr("dialog: Tuvi \xED\x86\xB5\xED\x95\xA9\xEC\x9E\xAC\xEC\x83\x9D\xEA\xB8\xB0 | VOD "));
    EXPECT_THAT(output, HasSubstr(" | RadioButton2\n"));
    EXPECT_THAT(output, HasSubstr(" | yes\n"));

    std::vector<uint8_t> file = base::read_file_bytes(folder.path() / "bookmarks" / ("onlinebm_" + key + ".tbm"));
    ASSERT_GE(file.size(), 35u);
    EXPECT_EQ(std::string(file.begin() + 32, file.begin() + 35), "002");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "bookmarks" / "temp" / (key + "_002.jpg")));
}
