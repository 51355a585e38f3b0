#include "TuviMediaPlayer/form.h"

#include "contracts/frame_block.h"
#include "platform/loop/loop.h"
#include "tests/TuviMediaPlayer/form_reports.h"
#include "tests/TuviMediaPlayer/lecture_server.h"
#include "tests/TuviMediaPlayer/test_media.h"
#include "tests/platform/kernel/unique_name.h"
#include "tests/support/temp_folder.h"

#include <fstream>
#include <iostream>
#include <functional>
#include <gtest/gtest.h>

namespace tuvi::mediaplayer {
namespace {

// The lecture a server streams: six seconds of 10 pictures a second and a tone, as faststart MP4,
// as item 1, and cut into 2-second HLS segments; and a heavier one of 20 seconds whose data
// outruns the sockets' buffers, for the faults.
void make_served_lectures(const test::TempFolder& folder)
{
    std::string mp4 = (folder / "lecture.mp4").string();
    test::run_ffmpeg("-f lavfi -i testsrc=duration=6:size=160x120:rate=10 -f lavfi -i sine=frequency=440:duration=6 -ac 2 "
               "-g 10 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest -movflags +faststart '" + mp4 + "'");
    std::filesystem::create_directories(folder / "items");
    std::filesystem::create_directories(folder / "hls");
    std::filesystem::copy_file(mp4, folder / "items" / "1.mp4");
    test::run_ffmpeg("-i '" + mp4 + "' -c copy -f hls -hls_time 2 -hls_playlist_type vod -hls_segment_filename '"
               + (folder / "hls" / "lecture%d.ts").string() + "' '" + (folder / "hls" / "lecture.m3u8").string() + "'");
    // A served playlist that names a segment among the learner's own files.
    std::ofstream(folder / "hls" / "local.m3u8") << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n"
                                                 << "#EXTINF:2.0,\nfile://" << (folder / "hls" / "lecture0.ts").string()
                                                 << "\n#EXT-X-ENDLIST\n";
    test::run_ffmpeg("-f lavfi -i testsrc2=duration=20:size=640x360:rate=25 -f lavfi -i sine=frequency=440:duration=20 -ac 2 "
               "-g 25 -c:v mpeg4 -q:v 2 -c:a aac -shortest -movflags +faststart '" + (folder / "heavy.mp4").string() + "'");
}

// The lectures and their server, made once for every test of the program.
class ServedLectures : public ::testing::Environment {
public:
    void SetUp() override
    {
        folder = std::make_unique<test::TempFolder>();
        make_served_lectures(*folder);
        server = std::make_unique<test::LectureServer>(folder->path());
    }
    void TearDown() override
    {
        server.reset();
        folder.reset();
    }

    static inline std::unique_ptr<test::TempFolder> folder;
    static inline std::unique_ptr<test::LectureServer> server;
};
const auto* const s_served = ::testing::AddGlobalTestEnvironment(new ServedLectures);

class StreamingTest : public ::testing::Test {
protected:

    void SetUp() override
    {
        test::prepare_form_test(*s_folder / "played.raw");
        test::keep_reports(form, reports);
    }

    bool reported(const std::string& start) const
    {
        return std::any_of(reports.begin(), reports.end(), [&](const std::string& r) { return r.rfind(start, 0) == 0; });
    }

    test::TempFolder* s_folder = ServedLectures::folder.get();
    test::LectureServer* s_server = ServedLectures::server.get();
    loop::ManualClock clock;
    loop::Loop loop { clock };
    TMediaPlayerForm form;
    std::vector<std::string> reports;
};


TEST_F(StreamingTest, PlaysFromTheServerSeeksByRangeAndBookmarksThePictureShowing)
{
    form.OpenServerMedia("127.0.0.1", s_server->port(), "/heavy.mp4");
    ASSERT_TRUE(reported("125 재생 준비 완료")) << ::testing::PrintToString(reports);
    EXPECT_NEAR(form.DurationMs(), 20000, 100);
    form.Play();
    clock.advance(1000);
    EXPECT_EQ(form.PositionMs(), 1000);
    ASSERT_FALSE(form.Screen.picture().empty());

    form.SetPositionMs(15330);
    // nginx logs a request when it ends: the first one, cut short by the seek, may come after.
    std::vector<std::string> log = s_server->access_log();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.starts_with("GET /heavy.mp4 206 \"bytes=") && !line.starts_with("GET /heavy.mp4 206 \"bytes=0-");
    })) << "the seek asked from the target, not the start: " << ::testing::PrintToString(log);

    const std::string key = test::unique_kernel_name("stream");
    form.InitBookmark(key);
    form.PlaceBookmark();
    auto frame = contracts::read_frame_block(key);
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
        s_server->url("/hls/local.m3u8"), // a playlist that names a local file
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


// The faults of a real network, made by a proxy between the player and the server, on the loop's
// real clock: the loop goes on all the while, and a timer of 10 ms keeps running on time.
class StreamFaultTest : public ::testing::Test {
protected:

    void SetUp() override
    {
        test::prepare_form_test(*s_folder / "played.raw");
        form.on_play_state = [this](int32_t state) { states.push_back(state); };
        form.on_status = [this](const std::string& text) { statuses.push_back(text); };
        ticker.set_interval_ms(10);
        ticker.on_tick = [this] {
            int64_t now = loop.clock().now_ms();
            ThreadTimes times = thread_times();
            if (last_tick_ms >= 0) {
                longest_raw_gap_ms = std::max(longest_raw_gap_ms, now - last_tick_ms);
                int64_t on_cpu = (times.running_ms - last_times.running_ms) + (times.waiting_ms - last_times.waiting_ms);
                longest_gap_ms = std::max(longest_gap_ms, now - last_tick_ms - on_cpu);
            }
            last_tick_ms = now;
            last_times = times;
        };
        ticker.set_enabled(true);
    }

    // Runs the loop until `done`, for at most `limit_ms` of real time.
    bool run_until(const std::function<bool()>& done, int64_t limit_ms)
    {
        int64_t end = loop.clock().now_ms() + limit_ms;
        while (!done() && loop.clock().now_ms() < end)
            loop.run_once(5);
        return done();
    }
    // The loop's gaps count from here: opening the sound device and the first pictures are no
    // part of what the network does.
    void measure_from_now()
    {
        last_tick_ms = -1;
        longest_gap_ms = longest_raw_gap_ms = 0;
    }
    // How long this thread has run, and waited runnable for a CPU (the kernel's schedstat). A gap
    // between ticks less both is the time the loop was blocked: waiting on the network would show
    // there, where the time it spends working (slower in a sanitizer build) and the scheduler's
    // waits on a machine shared by many builds do not.
    struct ThreadTimes {
        int64_t running_ms { 0 };
        int64_t waiting_ms { 0 };
    };
    static ThreadTimes thread_times()
    {
        std::ifstream stat("/proc/thread-self/schedstat");
        int64_t running_ns = 0, waiting_ns = 0;
        stat >> running_ns >> waiting_ns;
        return { running_ns / 1000000, waiting_ns / 1000000 };
    }
    std::string raw_gaps() const
    {
        return "; longest gap with the loop's work and its waits for a CPU: " + std::to_string(longest_raw_gap_ms) + " ms";
    }
    bool status_seen(const std::string& start) const
    {
        return std::any_of(statuses.begin(), statuses.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
    }

    test::TempFolder* s_folder = ServedLectures::folder.get();
    test::LectureServer* s_server = ServedLectures::server.get();
    loop::Loop loop;
    TMediaPlayerForm form;
    loop::TimerCore ticker { loop };
    int64_t last_tick_ms { -1 };
    ThreadTimes last_times;
    // Milliseconds between ticks, less the time the thread ran or waited for a CPU meanwhile.
    int64_t longest_gap_ms { 0 };
    int64_t longest_raw_gap_ms { 0 };
    std::vector<int32_t> states;
    std::vector<std::string> statuses;
};


TEST_F(StreamFaultTest, AStalledServerMakesItBufferAndItPlaysOnWhenTheServerComesBack)
{
    test::StallingProxy proxy(s_server->port());
    form.OpenMedia(proxy.url("/heavy.mp4"));
    form.Play();
    ASSERT_TRUE(run_until([&] { return form.PositionMs() >= 500; }, 10000)) << "it plays";
    measure_from_now();
    proxy.stall();
    ASSERT_TRUE(run_until([&] { return form.PlayState() == 7; }, 15000)) << "it runs dry and says so";
    EXPECT_TRUE(status_seen("버퍼링 중 (")) << ::testing::PrintToString(statuses);
    int64_t held_at = form.PositionMs();
    run_until([] { return false; }, 300);
    EXPECT_EQ(form.PositionMs(), held_at) << "the clock waits while buffering";
    proxy.resume();
    ASSERT_TRUE(run_until([&] { return form.PlayState() == 2 && form.PositionMs() > held_at + 300; }, 10000))
        << "it plays on by itself";
    EXPECT_LT(longest_gap_ms, 100) << "the loop never waited on the network" << raw_gaps();
    std::cout << "the loop's longest blocked gap while the server stalled: " << longest_gap_ms << " ms" << raw_gaps() << "\n";
}

TEST_F(StreamFaultTest, ACutConnectionIsResumedFromTheByteReached)
{
    test::StallingProxy proxy(s_server->port());
    proxy.cut_after(3 << 20);
    form.OpenMedia(proxy.url("/heavy.mp4"));
    form.Play();
    ASSERT_TRUE(run_until([&] { return form.PositionMs() >= 500; }, 10000));
    measure_from_now();
    ASSERT_TRUE(run_until([&] { return proxy.cuts() == 1 && form.PositionMs() >= 6000; }, 20000))
        << ::testing::PrintToString(statuses);
    EXPECT_GE(proxy.connections(), 2);
    std::vector<std::string> log = s_server->access_log();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("GET /heavy.mp4 206 \"bytes=") != std::string::npos && line.find("bytes=0-") == std::string::npos;
    })) << "asked again from where it was";
    EXPECT_EQ(form.PlayState(), 2);
    EXPECT_LT(longest_gap_ms, 100) << raw_gaps();
}

TEST_F(StreamFaultTest, AServerSilentPastTheLimitIsGivenUpWithAStatus)
{
    test::StallingProxy proxy(s_server->port());
    form.SetInputLimits({ .open = std::chrono::seconds(5), .stall = std::chrono::milliseconds(1500),
                          .reconnect_after = std::chrono::milliseconds(1000) });
    form.OpenMedia(proxy.url("/heavy.mp4"));
    form.Play();
    ASSERT_TRUE(run_until([&] { return form.PositionMs() >= 500; }, 10000));
    measure_from_now();
    proxy.stall();
    ASSERT_TRUE(run_until([&] { return form.PlayState() == 5; }, 30000)) << ::testing::PrintToString(statuses);
    EXPECT_TRUE(status_seen("재생 오류: ")) << ::testing::PrintToString(statuses);
    EXPECT_LT(longest_gap_ms, 100) << raw_gaps();
}

}
}
