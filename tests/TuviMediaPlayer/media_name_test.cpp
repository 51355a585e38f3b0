#include "TuviMediaPlayer/media_name.h"

#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tuvi::mediaplayer {
namespace {

TEST(MediaNameTest, AMediaKeyOpensTheSameMediaAgainAndIsNeverDecodedTwice)
{
    test::TempFolder folder;
    // The file name holds the percent sequence %41 literally.
    std::filesystem::path file = folder.write("lecture%41.mp4", "x");
    MediaLocation local = locate_media(file.string());
    EXPECT_EQ(media_key(local), file.string());
    // Locating the key again must not decode %41, or the URL would point at another file.
    EXPECT_EQ(locate_media(media_key(local)).url, local.url) << "a literal %41 stays itself";
    MediaLocation served = locate_media("http://127.0.0.1:8080/a%20b.mp4");
    // For a served URL the key is the URL as given, with its %20 kept.
    EXPECT_EQ(media_key(served), "http://127.0.0.1:8080/a%20b.mp4");
}

TEST(MediaNameTest, LocalNamesAreRegularFilesWhateverTheirSpelling)
{
    test::TempFolder folder;
    folder.write("lec:ture.mp4", "x");
    folder.write("my lecture.mp4", "x");
    folder.write("강의 1.mp4", "x");
    const std::string root = folder.path().string();
    struct Case {
        std::string name;
        std::string file;
    };
    const Case cases[] = {
        { root + "/lec:ture.mp4", "lec:ture.mp4" },
        { "file://" + root + "/my%20lecture.mp4", "my lecture.mp4" },
        { "file://localhost" + root + "/%EA%B0%95%EC%9D%98%201.mp4", "강의 1.mp4" },
        { "FILE:" + root + "/my lecture.mp4", "my lecture.mp4" },
    };
    for (const Case& c : cases) {
        MediaLocation location = locate_media(c.name);
        EXPECT_FALSE(location.remote) << c.name;
        EXPECT_EQ(location.url, "file:" + root + "/" + c.file) << c.name;
    }

    const std::filesystem::path before = std::filesystem::current_path();
    // The working directory is process-wide, so it is restored before the check runs.
    std::filesystem::current_path(folder.path());
    std::string relative = locate_media("lec:ture.mp4").url;
    std::filesystem::current_path(before);
    // The part before the colon must not be taken as a scheme; the name resolves against the
    // current directory.
    EXPECT_EQ(relative, "file:" + root + "/lec:ture.mp4") << "a relative name with a colon";
}

TEST(MediaNameTest, RefusesWhatIsNoLectureSayingWhy)
{
    test::TempFolder folder;
    const std::filesystem::path fifo = folder / "pipe.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string name;
        std::string because;
    };
    // A FIFO, a directory and a device are all refused as not regular files; the other cases cover
    // a missing file, the udp, tcp and rtmp schemes, a file URL with a host other than this
    // computer, an encoded NUL and an empty name.
    const Case cases[] = {
        { fifo.string(), "not a regular file" },
        { folder.path().string(), "not a regular file" },
        { "/dev/zero", "not a regular file" },
        { (folder / "missing.mp4").string(), "does not exist" },
        { "udp://127.0.0.1:5000", "not udp" },
        { "tcp://0.0.0.0:5000?listen", "not tcp" },
        { "rtmp://example.com/live", "not rtmp" },
        { "file://example.com/share/a.mp4", "another computer" },
        { "file:///tmp/a%00b.mp4", "%00" },
        { "", "no media name" },
    };
    for (const Case& c : cases) {
        std::string message = test::error_of([&] { locate_media(c.name); });
        EXPECT_NE(message.find(c.because), std::string::npos) << c.name << ": " << message;
    }
}

TEST(MediaNameTest, ServersAreHttpAndHttps)
{
    // The scheme is matched without regard to case, and the URL is kept exactly as written,
    // upper-case HTTPS included.
    for (std::string url : { "http://127.0.0.1:8080/lec/a.mp4", "HTTPS://lectures.example/a.m3u8" }) {
        MediaLocation location = locate_media(url);
        EXPECT_TRUE(location.remote);
        EXPECT_EQ(location.url, url);
    }
}

TEST(MediaNameTest, ALectureServersAddressesArePercentEncodedOnTheGivenServer)
{
    EXPECT_EQ(server_file_url("10.0.0.5", 8000, "/lec/a01.kpl"), "http://10.0.0.5:8000/lec/a01.kpl");
    // The path is percent-encoded byte by byte in UTF-8, space, ? and # included, and a missing
    // leading slash is added.
    EXPECT_EQ(server_file_url("lectures.example", 80, "강의 1/a?b#c.mp4"),
              "http://lectures.example:80/%EA%B0%95%EC%9D%98%201/a%3Fb%23c.mp4");
    EXPECT_EQ(server_item_url("10.0.0.5", 8000, 4711), "http://10.0.0.5:8000/items/4711.mp4");
    EXPECT_EQ(server_file_url("[::1]", 8000, "/a.mp4"), "http://[::1]:8000/a.mp4");
    // Hosts that are empty or hold a slash, a user part, a port or a space are refused, as are the
    // ports 0, -1 and 65536.
    for (std::string host : { "", "a/b", "user@host", "host:99", "a b" })
        EXPECT_NE(test::error_of([&] { server_file_url(host, 8000, "/a.mp4"); }), "no error") << host;
    for (int32_t port : { 0, -1, 65536 })
        EXPECT_NE(test::error_of([&] { server_item_url("10.0.0.5", port, 1); }), "no error") << port;
}

TEST(MediaNameTest, StreamingNamesGiveTheirItemOrPath)
{
    EXPECT_EQ(streaming_name_item("kpl://10.0.0.5/4711:8000"), 4711);
    EXPECT_EQ(streaming_name_item("kpl://10.0.0.5/lec/a01.kpl:8000"), 0);
    EXPECT_EQ(streaming_name_item("/lec/a01.kpl"), 0);
    // The scheme is matched without regard to case, and a bare path comes back unchanged.
    EXPECT_EQ(streaming_name_path("KPL://10.0.0.5/lec/a01.kpl:8000"), "/lec/a01.kpl");
    EXPECT_EQ(streaming_name_path("/lec/a01.kpl"), "/lec/a01.kpl");
}

}
}
