/*
 * Drives TMediaPlayerForm on a loop with a manual clock, so time moves only when a test advances
 * it and positions come out as exact products of rate and time. Lectures are generated once per
 * suite. prepare_form_test routes sound into played.raw, and keep_reports collects each report as
 * a "code value" line. The tests check reports, play states, positions, the seek and rate rules,
 * captions, bookmarks in a named frame block, the shared rate block, and refusals of hostile
 * names. RecordingFormTest adds an eight-second counting lecture and a recordings folder, and runs
 * the loop until recorded files are written.
 */
#include "TuviMediaPlayer/form.h"

#include "contracts/frame_block.h"
#include "contracts/rate_block.h"
#include "platform/kernel/named_mutex.h"
#include "platform/base/text.h"
#include "platform/loop/loop.h"
#include "platform/ui/rendering.h"
#include "tests/TuviMediaPlayer/form_reports.h"
#include "tests/TuviMediaPlayer/disk_audio.h"
#include "tests/TuviMediaPlayer/recording_media.h"
#include "tests/TuviMediaPlayer/test_media.h"
#include "tests/platform/kernel/unique_name.h"
#include "tests/support/error_of.h"
#include "tests/support/temp_folder.h"

#include <cmath>
#include <cstdlib>
#include <sys/stat.h>
#include <fstream>
#include <iterator>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tuvi::mediaplayer {
namespace {

// Makes a QuickTime file's picture description claim another size: its width and height stand
// 24 bytes after the sample entry's format code.
void claim_picture_size(const std::filesystem::path& file, uint16_t width, uint16_t height)
{
    std::fstream movie(file, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(movie)), {});
    // The first "jpeg" after the "stsd" box name is taken as the sample entry; a file without one
    // throws.
    size_t entry = bytes.find("jpeg", bytes.find("stsd"));
    if (entry == std::string::npos)
        throw std::runtime_error("no jpeg sample entry in " + file.string());
    // Width and height are written big-endian, 16 bits each.
    const char size[] = { char(width >> 8), char(width & 255), char(height >> 8), char(height & 255) };
    movie.seekp(static_cast<std::streamoff>(entry + 4 + 24));
    // The four bytes overwrite the old ones in place, so the file keeps its size and only its
    // header claims the new picture size.
    movie.write(size, sizeof size);
}

// The player's form on a two-second lecture, on a loop with a manual clock; its sound goes to
// SDL's disk driver, and its reports are kept as lines "code value" as the page would send them.
class MediaPlayerFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new test::TempFolder;
        test::make_test_media(*s_folder / "lecture.mkv", 2);
        test::make_ramp_media(*s_folder / "ramp.mkv", 2);
        // Captions run from 500 ms with "첫 자막"; at 1500 ms a non-breaking space replaces them,
        // which the form shows as an empty caption.
        s_folder->write("lecture.smi", "<SAMI><BODY><SYNC Start=500><P>첫 자막<SYNC Start=1500><P>&nbsp;</BODY></SAMI>");
    }
    static void TearDownTestSuite() { delete s_folder; }

    void SetUp() override
    {
        test::prepare_form_test(*s_folder / "played.raw");
        test::keep_reports(form, reports);
    }

    static std::string lecture() { return (*s_folder / "lecture.mkv").string(); }
    static std::string ramp() { return (*s_folder / "ramp.mkv").string(); }
    // The media time, in milliseconds, of a sample of the ramp's sound.
    static double ramp_time_ms(int16_t sample) { return sample / 32768.0 / test::k_ramp_per_second * 1000; }
    static std::vector<int16_t> heard(std::size_t count) { return test::heard_after_silence(*s_folder / "played.raw", count); }
    // The label holds ANSI text, so it is converted to UTF-8 before it is compared with the
    // literals.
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
    // Opening reports position 0 (122), state 5 (124), the duration (123) and the ready status
    // (125), in that order.
    EXPECT_EQ(reports, (std::vector<std::string> { "122 0", "124 5", "123 " + std::to_string(form.DurationMs()),
                                                   "125 재생 준비 완료" }));
    ASSERT_FALSE(form.Screen.picture().empty()) << "the first picture shows at once";
    EXPECT_EQ(form.Screen.picture().width(), 160);
    image::Bitmap drawn = ui::draw_to_bitmap(form);
    // A pixel in the middle column, a third of the way down; a nonzero sum means the picture is
    // not black there.
    image::Rgb middle = drawn.pixel(drawn.width() / 2, drawn.height() / 3);
    EXPECT_NE(middle.r + middle.g + middle.b, 0) << "the picture is drawn in the form, " << form.Screen.width() << " x "
                                                 << form.Screen.height();

    reports.clear();
    form.Play();
    clock.advance(1000);
    EXPECT_EQ(form.PositionMs(), 1000);
    // Play reports state 2 first, then the position at every 500 ms of play.
    EXPECT_EQ(reports, (std::vector<std::string> { "124 2", "122 500", "122 1000" }));

    reports.clear();
    form.Pause();
    clock.advance(1000);
    // Pause reports the position it stopped at and then state 3.
    EXPECT_EQ(reports, (std::vector<std::string> { "122 1000", "124 3" }));
    form.Play();
    clock.advance(1500);
    // 1000 ms plus 1500 ms of play passes the two-second end, and the form returns to state 5.
    EXPECT_EQ(form.PlayState(), 5) << "stopped at the end";
}

TEST_F(MediaPlayerFormTest, FollowsTheRateAndSeeks)
{
    form.OpenMedia(lecture());
    form.SetRate(1.4);
    form.Play();
    clock.advance(500);
    // 500 ms at 1.4 gives 700; after the seek to 200, 100 ms more gives 340; Stop returns to 0 in
    // state 5.
    EXPECT_EQ(form.PositionMs(), 700);
    form.SetPositionMs(200);
    clock.advance(100);
    EXPECT_EQ(form.PositionMs(), 340);
    form.Stop();
    EXPECT_EQ(form.PositionMs(), 0);
    EXPECT_EQ(form.PlayState(), 5);
}

TEST_F(MediaPlayerFormTest, PlayAfterTheEndPlaysAgainFromTheStart)
{
    form.OpenMedia(lecture());
    form.Play();
    clock.advance(2500);
    ASSERT_EQ(form.PlayState(), 5);
    reports.clear();
    form.Play();
    clock.advance(500);
    EXPECT_EQ(form.PlayState(), 2);
    // Play in state 5 after the end starts again from 0, so 500 ms later the position is 500.
    EXPECT_EQ(form.PositionMs(), 500);
    EXPECT_EQ(reports.front(), "124 2");
}

TEST_F(MediaPlayerFormTest, ASeekAfterTheWholeFileWasDecodedPlaysFromTheTarget)
{
    form.OpenMedia(lecture());
    const std::string key = test::unique_kernel_name("after-the-end");
    form.InitBookmark(key);
    form.Play();
    clock.advance(2500);
    ASSERT_EQ(form.PlayState(), 5);
    form.SetPositionMs(500);
    form.Play();
    clock.advance(500);
    EXPECT_EQ(form.PlayState(), 2);
    // The seek to 500 after the end is followed by 500 ms of play, giving 1000.
    EXPECT_EQ(form.PositionMs(), 1000);
    form.PlaceBookmark();
    auto frame = contracts::read_frame_block(key);
    ASSERT_TRUE(frame.has_value());
    // The frame block holds the picture decoded after the seek, at 1000 ms.
    EXPECT_EQ(frame->time_ms, 1000u) << "the picture of the new position shows";
}

TEST_F(MediaPlayerFormTest, TheFirstSoundAfterASeekIsTheSoundAtTheTarget)
{
    form.OpenMedia(ramp());
    // Inside a decoded chunk of sound (1024 samples from 998 ms), not at its start.
    form.SetPositionMs(1010);
    form.Play();
    clock.advance(100);
    const std::vector<int16_t> sound = heard(1);
    ASSERT_EQ(sound.size(), 1u) << "nothing was played";
    // The ramp sample is turned back into media time, which must lie within 2 ms of the seek
    // target.
    EXPECT_NEAR(ramp_time_ms(sound[0]), 1010, 2);
}

TEST_F(MediaPlayerFormTest, AFileItCannotOpenIsAStatusAndAStateNeverAFailure)
{
    for (std::string name : { (*s_folder / "missing.mp4").string(), (*s_folder / "lecture.smi").string() }) {
        reports.clear();
        EXPECT_NO_THROW(form.OpenMedia(name));
        // A missing file and a caption file each give exactly two reports: the refusal status and
        // state 0; Play then leaves the state at 0.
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
    // Half of the lecture's bytes; the form opens it and is stopped (state 5) before Play.
    form.OpenMedia(folder.write("cut.mkv", bytes.substr(0, bytes.size() / 2)).string());
    ASSERT_EQ(form.PlayState(), 5);
    reports.clear();
    form.Play();
    clock.advance(3000);
    EXPECT_EQ(form.PlayState(), 5);
    // Play must stop more than 500 ms before the full duration, report state 2 first and state 5
    // last, and give the break-off status exactly once.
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
    // At 1600 ms the sync at 1500 ms has blanked the caption.
    EXPECT_EQ(caption(), "");
}

TEST_F(MediaPlayerFormTest, ABookmarkPlacesTheShowingPictureForThePlayerControlToRead)
{
    form.OpenMedia(lecture());
    // PlaceBookmark throws while InitBookmark has not yet named a block.
    EXPECT_NE(test::error_of([&] { form.PlaceBookmark(); }), "no error") << "no block named yet";
    const std::string key = test::unique_kernel_name("bookmark");
    form.InitBookmark(key);
    int bookmarks = 0;
    form.on_bookmark = [&] { ++bookmarks; };
    form.SetPositionMs(1234);
    form.PlaceBookmark();
    EXPECT_EQ(bookmarks, 1);

    auto frame = contracts::read_frame_block(key);
    ASSERT_TRUE(frame.has_value());
    // Pictures come every 100 ms, so at 1234 ms the picture showing is the one of 1200 ms.
    EXPECT_EQ(frame->time_ms, 1200u) << "the picture showing at 1234 ms is the one of 1200 ms";
    EXPECT_EQ(frame->bit_count, 24);
    image::Bitmap read = contracts::frame_bitmap(*frame);
    const image::Bitmap& shown = form.Screen.picture();
    ASSERT_EQ(read.width(), shown.width());
    // Rows 0, 60 and 119 cover the top, middle and bottom of the 120-row picture.
    for (int y : { 0, 60, 119 })
        EXPECT_TRUE(std::equal(read.row(y).begin(), read.row(y).end(), shown.row(y).begin())) << "row " << y;
}

// A program that keeps the block's mutex (another process of the user, here another handle) must
// not freeze the player: the bookmark is given up with a status, and the block keeps what it had.
TEST_F(MediaPlayerFormTest, ABookmarkWhileAnotherHolderKeepsTheMutexIsGivenUpWithAStatus)
{
    form.OpenMedia(lecture());
    const std::string key = test::unique_kernel_name("held");
    form.InitBookmark(key);
    auto holder = kernel::NamedMutex::open_existing(key);
    // A second handle on the same named mutex holds the lock, standing in for the other holder.
    ASSERT_TRUE(holder && holder->try_lock());
    int bookmarks = 0;
    std::vector<std::string> statuses;
    form.on_bookmark = [&] { ++bookmarks; };
    form.on_status = [&](const std::string& text) { statuses.push_back(text); };
    form.PlaceBookmark();
    EXPECT_EQ(bookmarks, 0);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_NE(statuses[0].find("책갈피를 건너뜁니다"), std::string::npos) << statuses[0];
    holder->unlock();
    // Even after the unlock the block stays empty, because the given-up bookmark wrote nothing.
    EXPECT_FALSE(contracts::read_frame_block(key).has_value()) << "nothing was written";
    form.PlaceBookmark();
    EXPECT_EQ(bookmarks, 1) << "free again, the next bookmark goes in";
}

TEST_F(MediaPlayerFormTest, ThePicturesFollowTheRateBlockWhoeverWritesIt)
{
    form.OpenMedia(lecture());
    form.SetRate(1.4);
    auto block = contracts::RateBlock::open_existing();
    ASSERT_TRUE(block) << "the player holds the rate block";
    // The block keeps the rate in tenths, so 1.4 reads as 14.
    EXPECT_EQ(block->difference(), 14) << "SetRate wrote it";
    form.Play();
    clock.advance(500);
    EXPECT_EQ(form.PositionMs(), 700);
    block->set_tenths(20);
    clock.advance(500);
    // 500 ms at 1.4 gives 700, then 500 ms at 2.0 adds 1000 to make 1700; the 40 ms tolerance
    // allows for the new rate being taken from the next frame on.
    EXPECT_NEAR(form.PositionMs(), 1700, 2 * 20) << "another writer's rate from the next frame on";
    EXPECT_DOUBLE_EQ(form.Rate(), 2.0);
}

TEST_F(MediaPlayerFormTest, ARateOffTheBlocksGridIsRefusedAndChangesNothing)
{
    form.OpenMedia(lecture());
    form.SetRate(1.4);
    // 1.25 is off the 0.1 grid, 0.4 and 8.1 are outside it, and NaN fails every comparison; each
    // is refused and leaves both the form's rate and the block at 1.4.
    for (const double off : { 1.25, 0.4, 8.1, std::nan("") }) {
        EXPECT_EQ(test::error_of([&] { form.SetRate(off); }), "the rate must be between 0.5 and 8.0 in steps of 0.1")
            << off;
        EXPECT_DOUBLE_EQ(form.Rate(), 1.4) << off;
        EXPECT_EQ(contracts::RateBlock::open_existing()->difference(), 14) << off;
    }
}

TEST_F(MediaPlayerFormTest, SaysSoWhenNoSpeedFilterCanStretchTheSound)
{
    form.OpenMedia(lecture());
    reports.clear();
    form.SetRate(1.0);
    // Rate 1.0 needs no stretching and reports nothing; the status comes only with 1.4.
    EXPECT_TRUE(reports.empty());
    form.SetRate(1.4);
    EXPECT_EQ(reports, (std::vector<std::string> { "125 속도 조절 필터가 없어 소리는 보통 속도로 재생됩니다" }));
}

// Names and files a page may hand the player that are no lecture, or a lecture in a name that
// looks like something else: each is refused or played with a status at once, never a hang, a
// script error or gigabytes of memory.
TEST_F(MediaPlayerFormTest, HostileNamesAndFilesAreRefusedWithAStatusAndOddNamesPlay)
{
    test::TempFolder folder;
    const std::filesystem::path fifo = folder / "pipe.mp4";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::copy_file(lecture(), folder / "lec:ture.mkv");
    std::filesystem::copy_file(lecture(), folder / "강의 1.mkv");
    // A small MJPEG movie whose header claims 16000 x 16000 pixels is refused on the size it
    // claims.
    test::run_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=5:duration=1 -c:v mjpeg '" + (folder / "huge.mov").string() + "'");
    claim_picture_size(folder / "huge.mov", 16000, 16000);
    test::run_ffmpeg("-f lavfi -i testsrc=size=160x120:rate=10:duration=2 -f lavfi -i sine=duration=2 -c:v libvpx -c:a libopus '"
               + (folder / "whole.webm").string() + "'");
    std::ifstream whole(folder / "whole.webm", std::ios::binary);
    std::string webm((std::istreambuf_iterator<char>(whole)), {});
    // A third of a VP8 and Opus WebM; any status is accepted for it as long as opening does not
    // throw.
    folder.write("truncated.webm", webm.substr(0, webm.size() / 3));

    const std::string refused = "125 파일을 열 수 없습니다: ";
    const std::string ready = "125 재생 준비 완료";
    struct Case {
        std::string name;
        std::string first_status;
        std::string because;
    };
    const Case cases[] = {
        { fifo.string(), refused, "not a regular file" },
        { "/dev/zero", refused, "not a regular file" },
        { "udp://127.0.0.1:5000", refused, "not udp" },
        { "tcp://0.0.0.0:5000?listen", refused, "not tcp" },
        { (folder / "huge.mov").string(), refused, "16000 x 16000 pixels" },
        { (folder / "truncated.webm").string(), "125 ", "" },
        { (folder / "lec:ture.mkv").string(), ready, "" },
        { "file://" + (folder / "%EA%B0%95%EC%9D%98%201.mkv").string(), ready, "" },
    };
    for (const Case& c : cases) {
        reports.clear();
        EXPECT_NO_THROW(form.OpenMedia(c.name)) << c.name;
        // The first status report is the one checked; an empty "because" is found in any text.
        auto status = std::find_if(reports.begin(), reports.end(), [](const std::string& r) { return r.rfind("125 ", 0) == 0; });
        ASSERT_NE(status, reports.end()) << c.name;
        EXPECT_EQ(status->rfind(c.first_status, 0), 0u) << c.name << ": " << *status;
        EXPECT_NE(status->find(c.because), std::string::npos) << c.name << ": " << *status;
        EXPECT_NO_THROW(form.Play());
        // Every case is also played for 500 ms before the next, so a name that opened is exercised
        // too.
        clock.advance(500);
    }
}

TEST_F(MediaPlayerFormTest, AKeyThatNamesNoBlockLetsTheLecturePlayAndRefusesBookmarksSayingWhy)
{
    // An empty key and a key with a slash name no block: InitBookmark reports one refusal status
    // but does not throw.
    for (std::string key : { "", "a/b" }) {
        form.OpenMedia(lecture());
        reports.clear();
        EXPECT_NO_THROW(form.InitBookmark(key)) << "the page's init script goes on to MediaFile=";
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].rfind("125 책갈피를 쓸 수 없습니다: ", 0), 0u) << reports[0];
        form.Play();
        clock.advance(500);
        EXPECT_EQ(form.PositionMs(), 500) << "the lecture plays";
        std::string refusal = test::error_of([&] { form.PlaceBookmark(); });
        // The lecture still plays, and PlaceBookmark throws saying bookmarks cannot be taken.
        EXPECT_NE(refusal.find("cannot take bookmarks"), std::string::npos) << refusal;
    }
}


// Recording segments of what the player plays: a lecture whose picture says its second over a
// known tone, recorded into a folder of the test's; the files are written off the loop's thread
// and reported on the loop.
class RecordingFormTest : public MediaPlayerFormTest {
protected:
    static void SetUpTestSuite()
    {
        MediaPlayerFormTest::SetUpTestSuite();
        // Eight seconds of a lecture whose picture shows its second, added to the base suite's
        // media.
        test::make_counting_media(*s_folder / "counting.mp4", 8);
    }

    void SetUp() override
    {
        MediaPlayerFormTest::SetUp();
        form.Recording().set_folder(recordings.path());
        form.OpenMedia((*s_folder / "counting.mp4").string());
        // Each test starts with the counting lecture opened, paused at 0, and with no reports.
        reports.clear();
    }

    // Runs the loop until every file in the making is done; the reports that came on the way.
    void finish_writing()
    {
        // writing() counts the files still being made; run_until must see it reach 0.
        EXPECT_TRUE(loop.run_until([this] { return form.Recording().writing() == 0; }));
    }

    // The file a "saved" status names; empty without one.
    std::filesystem::path saved_file() const
    {
        for (const std::string& report : reports) {
            // The MP3 and VOD "saved" statuses both end with the file's path.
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
    // 1000 ms of play at rate 1.4 reaches 1400 ms of media; 2000 ms more reaches 4200.
    EXPECT_EQ(form.PositionMs(), 1400);
    clock.advance(2000);
    form.StopRecording();
    EXPECT_EQ(form.PositionMs(), 4200);
    finish_writing();

    EXPECT_THAT(reports, testing::IsSupersetOf({ std::string("125 MP3 녹음을 시작했습니다 (00:01부터)"),
                             std::string("125 녹음이 00:04에서 끝났습니다 (00:01부터)") }));
    std::filesystem::path file = saved_file();
    // The name joins the key with the start and end times in whole seconds, 00m01s and 00m04s.
    EXPECT_EQ(file, recordings / "LEC0001_00m01s-00m04s.mp3");
    std::vector<int16_t> sound = test::decoded_sound(file);
    // 4200 - 1400 = 2800 ms of media time.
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
    // Each case records video from 6000 ms for 1000 ms of play, then ends the segment; the picture
    // count is length_ms / 100, one picture every 100 ms.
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
        // The file is removed and play paused, so the next case starts clean from its seek to
        // 6000.
        std::filesystem::remove(file);
        form.Pause();
    }
}

TEST_F(RecordingFormTest, RefusalsAreStatusesAndLeaveNoFile)
{
    // A key with a slash is refused with a status, and no recording starts.
    form.StartRecording(RecordKind::Sound, "a/b");
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports.front(), testing::StartsWith("125 녹음(녹화)할 수 없습니다: The lecture key \"a/b\""));
    EXPECT_FALSE(form.Recording().recording());

    reports.clear();
    form.StartRecording(RecordKind::Sound, "LEC0001");
    // A second start while a segment is recording is refused.
    form.StartRecording(RecordKind::Video, "LEC0001");
    EXPECT_EQ(reports.back(), "125 이미 녹음(녹화) 중입니다. 지금 것을 마친 뒤 다시 시작하세요");
    form.StopRecording();
    // SetUp never started play, so the segment has no length and no file is made.
    EXPECT_EQ(reports.back(), "125 녹음(녹화)한 구간이 비어 있어 파일을 만들지 않았습니다")
        << "paused: the segment has no length";
    form.StopRecording();
    EXPECT_EQ(reports.back(), "125 녹음(녹화)한 구간이 비어 있어 파일을 만들지 않았습니다") << "nothing more to stop";
    EXPECT_EQ(form.Recording().writing(), 0u);
    // Since every refusal left no file, nothing is being written and the folder stays empty.
    EXPECT_TRUE(std::filesystem::is_empty(recordings.path()));
}
}
}
