#include "TuviMediaPlayer/TMediaPlayerForm.h"

#include "TuviPlayer/frame_block.h"
#include "platform/loop/loop.h"
#include "tests/TuviMediaPlayer/disk_audio.h"
#include "tests/TuviMediaPlayer/lecture_server.h"
#include "tests/platform/kernel/unique_name.h"
#include "tests/support/own_rate_block.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tuvi::mediaplayer {
namespace {

void run_ffmpeg(const std::string& arguments)
{
    std::string command = std::string(TUVI_FFMPEG_COMMAND) + " -v error -y " + arguments;
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("ffmpeg failed: " + command);
}

// The lecture a server streams: six seconds of 10 pictures a second and a tone, as faststart MP4,
// as item 1, and cut into 2-second HLS segments; and a heavier one of 20 seconds whose data
// outruns the sockets' buffers, for the faults.
void make_served_lectures(const test::TempFolder& folder)
{
    std::string mp4 = (folder / "lecture.mp4").string();
    run_ffmpeg("-f lavfi -i testsrc=duration=6:size=160x120:rate=10 -f lavfi -i sine=frequency=440:duration=6 -ac 2 "
               "-g 10 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest -movflags +faststart '" + mp4 + "'");
    std::filesystem::create_directories(folder / "items");
    std::filesystem::create_directories(folder / "hls");
    std::filesystem::copy_file(mp4, folder / "items" / "1.mp4");
    run_ffmpeg("-i '" + mp4 + "' -c copy -f hls -hls_time 2 -hls_playlist_type vod -hls_segment_filename '"
               + (folder / "hls" / "lecture%d.ts").string() + "' '" + (folder / "hls" / "lecture.m3u8").string() + "'");
    run_ffmpeg("-f lavfi -i testsrc2=duration=20:size=640x360:rate=25 -f lavfi -i sine=frequency=440:duration=20 -ac 2 "
               "-g 25 -c:v mpeg4 -q:v 2 -c:a aac -shortest -movflags +faststart '" + (folder / "heavy.mp4").string() + "'");
}

class StreamingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new test::TempFolder;
        make_served_lectures(*s_folder);
        s_server = new test::LectureServer(s_folder->path());
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        delete s_folder;
    }

    void SetUp() override
    {
        test::TempRegistry::use();
        test::use_own_rate_block();
        test::play_sound_into(*s_folder / "played.raw");
        form.on_position = [this](int64_t ms) { reports.push_back("122 " + std::to_string(ms)); };
        form.on_duration = [this](int64_t ms) { reports.push_back("123 " + std::to_string(ms)); };
        form.on_play_state = [this](int32_t state) { reports.push_back("124 " + std::to_string(state)); };
        form.on_status = [this](const std::string& text) { reports.push_back("125 " + text); };
    }

    bool reported(const std::string& start) const
    {
        return std::any_of(reports.begin(), reports.end(), [&](const std::string& r) { return r.rfind(start, 0) == 0; });
    }

    static test::TempFolder* s_folder;
    static test::LectureServer* s_server;
    loop::ManualClock clock;
    loop::Loop loop { clock };
    TMediaPlayerForm form;
    std::vector<std::string> reports;
};

test::TempFolder* StreamingTest::s_folder = nullptr;
test::LectureServer* StreamingTest::s_server = nullptr;

TEST_F(StreamingTest, PlaysFromTheServerSeeksByRangeAndBookmarksThePictureShowing)
{
    form.OpenServerMedia("127.0.0.1", s_server->port(), "/heavy.mp4");
    ASSERT_TRUE(reported("125 재생 준비 완료")) << ::testing::PrintToString(reports);
    EXPECT_NEAR(form.DurationMs(), 20000, 100);
    form.Play();
    clock.advance(1000);
    EXPECT_EQ(form.PositionMs(), 1000);
    ASSERT_FALSE(form.Screen.picture().empty());

    size_t requests_before = s_server->access_log().size();
    form.SetPositionMs(15330);
    std::vector<std::string> log = s_server->access_log();
    ASSERT_GT(log.size(), requests_before) << "the seek asked the server again";
    const std::string& seek_request = log.back();
    EXPECT_NE(seek_request.find("GET /heavy.mp4 206 \"bytes="), std::string::npos) << seek_request;
    EXPECT_EQ(seek_request.find("\"bytes=0-\""), std::string::npos) << "from the target, not the start: " << seek_request;

    const std::string key = test::unique_kernel_name("stream");
    form.InitBookmark(key);
    form.PlaceBookmark();
    auto frame = player::read_frame_block(key);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->time_ms, 15320u) << "the picture showing at 15330 ms, of 25 a second";
    clock.advance(500);
    EXPECT_EQ(form.PositionMs(), 15830);
}

TEST_F(StreamingTest, PlaysAnItemAndAnHlsPlaylist)
{
    struct Case {
        std::function<void()> open;
        std::string what;
    };
    const Case cases[] = {
        { [&] { form.OpenServerItem("127.0.0.1", s_server->port(), 1); }, "item 1" },
        { [&] { form.OpenServerMedia("127.0.0.1", s_server->port(), "kpl://127.0.0.1/1:8000"); }, "a streaming name of item 1" },
        { [&] { form.OpenMedia(s_server->url("/hls/lecture.m3u8")); }, "HLS" },
    };
    for (const Case& c : cases) {
        reports.clear();
        c.open();
        ASSERT_TRUE(reported("125 재생 준비 완료")) << c.what << ": " << ::testing::PrintToString(reports);
        EXPECT_NEAR(form.DurationMs(), 6000, 100) << c.what;
        form.Play();
        clock.advance(1500);
        EXPECT_EQ(form.PositionMs(), 1500) << c.what << ::testing::PrintToString(reports);
        ASSERT_FALSE(form.Screen.picture().empty()) << c.what;
        form.Stop();
    }
}

TEST_F(StreamingTest, AServerThatCannotServeIsAStatusAndAState)
{
    const std::string cases[] = {
        s_server->url("/missing.mp4"),                                  // 404
        s_server->url("/hls/"),                                         // 403: a folder
        "http://127.0.0.1:" + std::to_string(test::free_loopback_port()) + "/lecture.mp4", // nobody listens
    };
    for (const std::string& url : cases) {
        reports.clear();
        EXPECT_NO_THROW(form.OpenMedia(url));
        clock.advance(100);
        ASSERT_GE(reports.size(), 3u) << url;
        EXPECT_EQ(reports[0], "125 서버에 연결하는 중: " + url);
        EXPECT_EQ(reports[1].rfind("125 파일을 열 수 없습니다: ", 0), 0u) << reports[1];
        EXPECT_EQ(reports[2], "124 0");
        EXPECT_EQ(form.PlayState(), 0);
    }
}

}
}
