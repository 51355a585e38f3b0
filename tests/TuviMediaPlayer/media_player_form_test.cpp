#include "TuviMediaPlayer/TMediaPlayerForm.h"

#include "TuviPlayer/frame_block.h"
#include "platform/base/text.h"
#include "platform/loop/loop.h"
#include "platform/ui/rendering.h"
#include "speedfilter/rate_block.h"
#include "tests/TuviMediaPlayer/disk_audio.h"
#include "tests/TuviMediaPlayer/recording_media.h"
#include "tests/TuviMediaPlayer/test_media.h"
#include "tests/platform/kernel/unique_name.h"
#include "tests/support/error_of.h"
#include "tests/support/own_rate_block.h"
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tuvi::mediaplayer {
namespace {

// The player's form on a two-second lecture, on a loop with a manual clock; its sound goes to
// SDL's disk driver, and its reports are kept as lines "code value" as the page would send them.
class MediaPlayerFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new test::TempFolder;
        test::make_test_media(*s_folder / "lecture.mkv", 2);
        s_folder->write("lecture.smi", "<SAMI><BODY><SYNC Start=500><P>첫 자막<SYNC Start=1500><P>&nbsp;</BODY></SAMI>");
    }
    static void TearDownTestSuite() { delete s_folder; }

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

    static std::string lecture() { return (*s_folder / "lecture.mkv").string(); }
    std::string caption() const { return base::ansi_to_utf8(form.CaptionLabel.caption()); }

    static test::TempFolder* s_folder;
    loop::ManualClock clock;
    loop::Loop loop { clock };
    TMediaPlayerForm form;
    std::vector<std::string> reports;
};

test::TempFolder* MediaPlayerFormTest::s_folder = nullptr;

TEST_F(MediaPlayerFormTest, PlaysOnTheLoopsClockAndReportsAsTheContractSays)
{
    form.OpenMedia(lecture());
    EXPECT_NEAR(form.DurationMs(), 2000, 50);
    EXPECT_EQ(reports, (std::vector<std::string> { "122 0", "124 5", "123 " + std::to_string(form.DurationMs()),
                                                   "125 재생 준비 완료" }));
    ASSERT_FALSE(form.Screen.picture().empty()) << "the first picture shows at once";
    EXPECT_EQ(form.Screen.picture().width(), 160);
    image::Bitmap drawn = ui::draw_to_bitmap(form);
    image::Rgb middle = drawn.pixel(drawn.width() / 2, drawn.height() / 3);
    EXPECT_NE(middle.r + middle.g + middle.b, 0) << "the picture is drawn in the form, " << form.Screen.width() << " x "
                                                 << form.Screen.height();

    reports.clear();
    form.Play();
    clock.advance(1000);
    EXPECT_EQ(form.PositionMs(), 1000);
    EXPECT_EQ(reports, (std::vector<std::string> { "124 2", "122 500", "122 1000" }));

    reports.clear();
    form.Pause();
    clock.advance(1000);
    EXPECT_EQ(reports, (std::vector<std::string> { "122 1000", "124 3" }));
    form.Play();
    clock.advance(1500);
    EXPECT_EQ(form.PlayState(), 5) << "stopped at the end";
}

TEST_F(MediaPlayerFormTest, FollowsTheRateAndSeeks)
{
    form.OpenMedia(lecture());
    form.SetRate(1.4);
    form.Play();
    clock.advance(500);
    EXPECT_EQ(form.PositionMs(), 700);
    form.SetPositionMs(200);
    clock.advance(100);
    EXPECT_EQ(form.PositionMs(), 340);
    form.Stop();
    EXPECT_EQ(form.PositionMs(), 0);
    EXPECT_EQ(form.PlayState(), 5);
}

TEST_F(MediaPlayerFormTest, AFileItCannotOpenIsAStatusAndAStateNeverAFailure)
{
    for (std::string name : { (*s_folder / "missing.mp4").string(), (*s_folder / "lecture.smi").string() }) {
        reports.clear();
        EXPECT_NO_THROW(form.OpenMedia(name));
        ASSERT_EQ(reports.size(), 2u) << name;
        EXPECT_EQ(reports[0].rfind("125 파일을 열 수 없습니다: ", 0), 0u) << reports[0];
        EXPECT_EQ(reports[1], "124 0");
        EXPECT_NO_THROW(form.Play());
        EXPECT_EQ(form.PlayState(), 0);
    }
}

TEST_F(MediaPlayerFormTest, AFileCutShortStopsAtItsLastGoodPictureAndSaysSo)
{
    std::ifstream whole(lecture(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(whole)), {});
    test::TempFolder folder;
    form.OpenMedia(folder.write("cut.mkv", bytes.substr(0, bytes.size() / 2)).string());
    ASSERT_EQ(form.PlayState(), 5);
    reports.clear();
    form.Play();
    clock.advance(3000);
    EXPECT_EQ(form.PlayState(), 5);
    EXPECT_LT(form.PositionMs(), form.DurationMs() - 500);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front(), "124 2");
    EXPECT_EQ(reports.back(), "124 5");
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [](const std::string& report) {
        return report.rfind("125 재생 오류: the media breaks off at ", 0) == 0;
    }), 1) << "said once where it broke off";
    EXPECT_FALSE(form.Screen.picture().empty()) << "the last good picture stays";
}

TEST_F(MediaPlayerFormTest, ShowsCaptionsAtTheirTimeUntilToggledOff)
{
    form.OpenMedia("file://" + lecture());
    form.OpenCaptions((*s_folder / "lecture.smi").string());
    EXPECT_EQ(caption(), "");
    form.Play();
    clock.advance(600);
    EXPECT_EQ(caption(), "첫 자막");
    form.ToggleCaption();
    EXPECT_EQ(caption(), "");
    form.ToggleCaption();
    EXPECT_EQ(caption(), "첫 자막");
    clock.advance(1000);
    EXPECT_EQ(caption(), "");
}

TEST_F(MediaPlayerFormTest, ABookmarkPlacesTheShowingPictureForThePlayerControlToRead)
{
    form.OpenMedia(lecture());
    EXPECT_NE(test::error_of([&] { form.PlaceBookmark(); }), "no error") << "no block named yet";
    const std::string key = test::unique_kernel_name("bookmark");
    form.InitBookmark(key);
    int bookmarks = 0;
    form.on_bookmark = [&] { ++bookmarks; };
    form.SetPositionMs(1234);
    form.PlaceBookmark();
    EXPECT_EQ(bookmarks, 1);

    auto frame = player::read_frame_block(key);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->time_ms, 1200u) << "the picture showing at 1234 ms is the one of 1200 ms";
    EXPECT_EQ(frame->bit_count, 24);
    image::Bitmap read = player::frame_bitmap(*frame);
    const image::Bitmap& shown = form.Screen.picture();
    ASSERT_EQ(read.width(), shown.width());
    for (int y : { 0, 60, 119 })
        EXPECT_TRUE(std::equal(read.row(y).begin(), read.row(y).end(), shown.row(y).begin())) << "row " << y;
}

TEST_F(MediaPlayerFormTest, ThePicturesFollowTheRateBlockWhoeverWritesIt)
{
    form.OpenMedia(lecture());
    form.SetRate(1.4);
    auto block = speedfilter::RateBlock::open_existing();
    ASSERT_TRUE(block) << "the player holds the rate block";
    EXPECT_EQ(block->difference(), 14) << "SetRate wrote it";
    form.Play();
    clock.advance(500);
    EXPECT_EQ(form.PositionMs(), 700);
    block->set_tenths(20);
    clock.advance(500);
    EXPECT_NEAR(form.PositionMs(), 1700, 2 * 20) << "another writer's rate from the next frame on";
    EXPECT_DOUBLE_EQ(form.Rate(), 2.0);
}

TEST_F(MediaPlayerFormTest, SaysSoWhenNoSpeedFilterCanStretchTheSound)
{
    form.OpenMedia(lecture());
    reports.clear();
    form.SetRate(1.0);
    EXPECT_TRUE(reports.empty());
    form.SetRate(1.4);
    EXPECT_EQ(reports, (std::vector<std::string> { "125 속도 조절 필터가 없어 소리는 보통 속도로 재생됩니다" }));
}


// Recording segments of what the player plays: a lecture whose picture says its second over a
// known tone, recorded into a folder of the test's; the files are written off the loop's thread
// and reported on the loop.
class RecordingFormTest : public MediaPlayerFormTest {
protected:
    static void SetUpTestSuite()
    {
        MediaPlayerFormTest::SetUpTestSuite();
        test::make_counting_media(*s_folder / "counting.mp4", 8);
    }

    void SetUp() override
    {
        MediaPlayerFormTest::SetUp();
        form.Recording().set_folder(recordings.path());
        form.OpenMedia((*s_folder / "counting.mp4").string());
        reports.clear();
    }

    // Runs the loop until every file in the making is done; the reports that came on the way.
    void finish_writing()
    {
        EXPECT_TRUE(loop.run_until([this] { return form.Recording().writing() == 0; }));
    }

    // The file a "saved" status names; empty without one.
    std::filesystem::path saved_file() const
    {
        for (const std::string& report : reports) {
            for (std::string prefix : { "125 MP3 파일을 저장했습니다: ", "125 VOD 파일을 저장했습니다: " }) {
                if (report.starts_with(prefix))
                    return report.substr(prefix.size());
            }
        }
        return {};
    }

    test::TempFolder recordings;
};

TEST_F(RecordingFormTest, ASegmentPlayedFasterIsRecordedAtItsOwnSpeedAndPitch)
{
    form.SetRate(1.4);
    form.Play();
    clock.advance(1000);
    form.StartRecording(RecordKind::Sound, "LEC0001");
    EXPECT_EQ(form.PositionMs(), 1400);
    clock.advance(2000);
    form.StopRecording();
    EXPECT_EQ(form.PositionMs(), 4200);
    finish_writing();

    EXPECT_THAT(reports, testing::IsSupersetOf({ std::string("125 MP3 녹음을 시작했습니다 (00:01부터)"),
                             std::string("125 녹음이 00:04에서 끝났습니다 (00:01부터)") }));
    std::filesystem::path file = saved_file();
    EXPECT_EQ(file, recordings / "LEC0001_00m01s-00m04s.mp3");
    std::vector<int16_t> sound = test::decoded_sound(file);
    EXPECT_NEAR(test::sound_length_ms(sound), 2800, 50) << "media time, not the 2 s it took to play";
    EXPECT_NEAR(test::tone_pitch_hz(sound), test::k_recording_tone_hz, 10) << "the source's pitch";
}

TEST_F(RecordingFormTest, ASeekASpeedChangeOrTheEndEndsTheSegmentThereWithAStatus)
{
    struct Case {
        std::function<void()> act;
        std::string status;
        int64_t length_ms;
    };
    const std::vector<Case> cases {
        { [this] { form.SetPositionMs(500); }, "125 위치를 옮겨 녹화가 00:07에서 끝났습니다 (00:06부터)", 1000 },
        { [this] { form.SetRate(1.2); }, "125 속도를 바꿔 녹화가 00:07에서 끝났습니다 (00:06부터)", 1000 },
        // The lecture's picture and sound end at 7.92 s.
        { [this] { clock.advance(1000); }, "125 강의가 끝나 녹화가 00:07에서 끝났습니다 (00:06부터)", 2000 },
    };
    for (const Case& example : cases) {
        reports.clear();
        form.SetPositionMs(6000);
        form.Play();
        form.StartRecording(RecordKind::Video, "LEC0001");
        clock.advance(1000);
        example.act();
        EXPECT_THAT(reports, testing::Contains(example.status));
        finish_writing();
        std::filesystem::path file = saved_file();
        ASSERT_FALSE(file.empty()) << example.status;
        std::vector<int> seconds = test::picture_seconds(file);
        ASSERT_FALSE(seconds.empty());
        EXPECT_EQ(seconds.front(), 6);
        EXPECT_EQ(seconds.size(), static_cast<size_t>(example.length_ms / 100)) << example.status;
        std::filesystem::remove(file);
        form.Pause();
    }
}

TEST_F(RecordingFormTest, RefusalsAreStatusesAndLeaveNoFile)
{
    form.StartRecording(RecordKind::Sound, "a/b");
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports.front(), testing::StartsWith("125 녹음(녹화)할 수 없습니다: The lecture key \"a/b\""));
    EXPECT_FALSE(form.Recording().recording());

    reports.clear();
    form.StartRecording(RecordKind::Sound, "LEC0001");
    form.StartRecording(RecordKind::Video, "LEC0001");
    EXPECT_EQ(reports.back(), "125 이미 녹음(녹화) 중입니다. 지금 것을 마친 뒤 다시 시작하세요");
    form.StopRecording();
    EXPECT_EQ(reports.back(), "125 녹음(녹화)한 구간이 비어 있어 파일을 만들지 않았습니다")
        << "paused: the segment has no length";
    form.StopRecording();
    EXPECT_EQ(reports.back(), "125 녹음(녹화)한 구간이 비어 있어 파일을 만들지 않았습니다") << "nothing more to stop";
    EXPECT_EQ(form.Recording().writing(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(recordings.path()));
}
}
}
