// The control on a page run by the host, as a lecture page uses it: two controls created from
// their object elements with TBMDir and MediaID params; the first adds bookmarks and saves them,
// the second loads them back.

#include "platform/image/bmp.h"
#include "tests/TuviNewBookmark/bookmark_test_support.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/support/host_run.h"

#include <gtest/gtest.h>

#include <string>

using namespace tuvi;
using namespace tuvi::test;

TEST(BookmarkPage, APageAddsSavesAndLoadsBookmarksThroughTwoControls)
{
    TempRegistry::use();
    TempFolder folder;
    std::string output;
    ASSERT_EQ(run_host(folder.path(), "register '" TUVI_BOOKMARK_LIBRARY "'", output), 0) << output;
    std::filesystem::create_directory(folder.path() / "pictures");
    for (int i = 1; i <= 4; ++i)
        image::write_bmp(folder.path() / "pictures" / (std::to_string(i) + ".bmp"), image::Bitmap(30 + i, 24));

    EXPECT_EQ(run_host(folder.path(), "run '" TUVI_BOOKMARK_PAGE "' --for 20", output), 0);

    EXPECT_EQ(output,
        "TBMDir bookmarks, MediaID lecture-demo, BookmarkCount 0, BMFile ''\n"
        "saved 3 bookmarks to bookmarks/onlinebm_lecture-demo.tbm\n"
        "loaded 3 bookmarks from bookmarks/onlinebm_lecture-demo.tbm\n"
        "after one more: 4 in the file\n"
        "Time 0 until the learner double-clicks a tile\n"
        "refused: cannot open pictures/missing.bmp: No such file or directory\n"
        "refused: MediaID \"../elsewhere\" cannot be part of a bookmark file name: use an identifier without / or "
        "\\ that is not . or ..\n"
        "MediaID lecture-demo\n");
    Bytes file = read_bytes(folder.path() / "bookmarks" / "onlinebm_lecture-demo.tbm");
    ASSERT_GE(file.size(), 35u);
    EXPECT_EQ(std::string(file.begin() + 32, file.begin() + 35), "004");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(read_bytes(folder.path() / "bookmarks" / "temp" / ("onlineimage" + std::to_string(i) + ".jpg")),
            read_bytes(folder.path() / "pictures" / (std::to_string(i) + ".bmp")));
}
