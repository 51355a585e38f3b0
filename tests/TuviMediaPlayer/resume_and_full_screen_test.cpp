// The native player's resuming (where the learner left a lecture, kept in the user's registry) and
// its full screen (through the host's full-screen service, left with Escape).

#include "TuviMediaPlayer/form.h"
#include "TuviMediaPlayer/resume_store.h"

#include "platform/loop/loop.h"
#include "platform/ui/full_screen.h"
#include "tests/TuviMediaPlayer/disk_audio.h"
#include "tests/TuviMediaPlayer/test_media.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/support/own_rate_block.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tuvi::mediaplayer {
namespace {

// A 70-second lecture: room for a position clear of both 30-second margins.
constexpr int k_lecture_seconds = 70;

class ResumeTest : public ::testing::Test {
protected:
    // A 70-second lecture is made once and copied for each test.
    static void SetUpTestSuite()
    {
        s_folder = new test::TempFolder;
        test::make_test_media(*s_folder / "long.mkv", k_lecture_seconds, 1);
    }
    static void TearDownTestSuite() { delete s_folder; }

    void SetUp() override
    {
        // Each test gets its own registry, so positions kept by one test never reach another.
        test::TempRegistry::use();
        test::use_own_rate_block();
        // Played sound is written into a file in the suite folder.
        test::play_sound_into(*s_folder / "played.raw");
    }

    // A player as a new page makes it, its reports kept as "code value" lines.
    std::unique_ptr<TMediaPlayerForm> player()
    {
        auto form = std::make_unique<TMediaPlayerForm>();
        // Position reports use code 122 and status texts use code 125.
        form->on_position = [this](int64_t ms) { reports.push_back("122 " + std::to_string(ms)); };
        form->on_status = [this](const std::string& text) { reports.push_back("125 " + text); };
        return form;
    }

    // A unique copy of the lecture for each test: each test starts with nothing kept.
    std::string lecture()
    {
        auto name = *s_folder / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".mkv");
        // skip_existing makes repeated calls within one test return the same copy.
        std::filesystem::copy_file(*s_folder / "long.mkv", name, std::filesystem::copy_options::skip_existing);
        return name.string();
    }

    // Opens the lecture in a player, leaves it at `ms` as the action says, and closes the player.
    void leave_at(const std::string& media, int64_t ms, bool pause)
    {
        auto form = player();
        form->OpenMedia(media);
        form->SetPositionMs(ms);
        // Play then Pause is a moment at which the position is kept. The form is destroyed when
        // this method returns.
        if (pause) {
            form->Play();
            form->Pause();
        }
    }

    static test::TempFolder* s_folder;
    loop::ManualClock clock;
    loop::Loop loop { clock };
    std::vector<std::string> reports;
};

test::TempFolder* ResumeTest::s_folder = nullptr;

}

TEST_F(ResumeTest, TheNextOpenGoesOnWhereTheLearnerLeftAndSaysSo)
{
    std::string media = lecture();
    leave_at(media, 40000, true);
    reports.clear();
    auto again = player();
    again->OpenMedia(media);
    EXPECT_EQ(again->PositionMs(), 40000);
    // The status gives the resumed time as minutes and seconds: 40000 ms is 00:40.
    EXPECT_EQ(reports.back(), "125 이어보기: 00:40부터");
    EXPECT_NE(std::find(reports.begin(), reports.end(), "122 40000"), reports.end()) << "the bar is told at once";
    // The bar is first told 0 on opening and then the resumed 40000.
    EXPECT_NE(std::find(reports.begin(), reports.end(), "122 0"), reports.end());
}

TEST_F(ResumeTest, APlayingLectureIsKeptEveryFewSecondsAndWhenAnotherOpens)
{
    std::string media = lecture();
    {
        auto form = player();
        form->OpenMedia(media);
        form->SetPositionMs(31000);
        form->Play();
        // The clock is moved past one keeping interval while playing, with no pause, so only the
        // periodic keep can have stored a position.
        clock.advance(TMediaPlayerForm::resume_keep_ms + 1000);
        std::optional<int64_t> kept = ResumeStore().position(media, form->DurationMs());
        ASSERT_TRUE(kept.has_value()) << "kept while playing, without a pause";
        // The kept value may lag the position by up to one frame interval, because it is taken on
        // a frame tick.
        EXPECT_GE(*kept, 31000 + TMediaPlayerForm::resume_keep_ms - TMediaPlayerForm::frame_interval_ms);
        EXPECT_LE(*kept, form->PositionMs());
        form->SetPositionMs(38000);
        // Opening nothing keeps the position of the lecture being left, here 38000.
        form->OpenMedia("");
    }
    auto again = player();
    again->OpenMedia(media);
    EXPECT_EQ(again->PositionMs(), 38000);
}

TEST_F(ResumeTest, NearEitherEndOrWithResumeOffTheLectureStartsFromTheStart)
{
    const struct {
        int64_t left_at;
        bool resume;
        const char* why;
    } cases[] = {
        { 29000, true, "within 30 s of the start" },
        { (k_lecture_seconds - 29) * 1000, true, "within 30 s of the end" },
        { 40000, false, "Resume off" },
    };
    for (const auto& c : cases) {
        std::string media = lecture();
        // Every case reuses the same copy, since lecture() names it after the test. Storing 0
        // first makes each case start alike instead of from what the previous case left.
        ResumeStore().remember(media, 0, k_lecture_seconds * 1000);
        leave_at(media, c.left_at, true);
        reports.clear();
        auto again = player();
        again->SetResume(c.resume);
        again->OpenMedia(media);
        EXPECT_EQ(again->PositionMs(), 0) << c.why;
        // The plain ready status, with no resume text.
        EXPECT_EQ(reports.back(), "125 재생 준비 완료") << c.why;
    }
}

TEST_F(ResumeTest, ALecturePlayedToItsEndIsForgotten)
{
    std::string media = lecture();
    leave_at(media, 40000, true);
    {
        auto form = player();
        form->OpenMedia(media);
        form->Play();
        // From the kept 40 s, 70 s of clock runs well past the end.
        clock.advance(k_lecture_seconds * 1000);
        EXPECT_EQ(form->PlayState(), 5);
    }
    auto again = player();
    again->OpenMedia(media);
    EXPECT_EQ(again->PositionMs(), 0);
}

TEST(ResumeStore, KeepsOnlyPositionsClearOfBothMargins)
{
    const struct {
        int64_t position;
        int64_t length;
        bool kept;
    } cases[] = { { 30000, 60000, true }, { 29999, 120000, false }, { 90000, 120000, true }, { 90001, 120000, false },
        { 40000, 50000, false } };
    for (const auto& c : cases)
        EXPECT_EQ(ResumeStore::worth_resuming(c.position, c.length), c.kept) << c.position << " of " << c.length;
}

namespace {

// What the host's window does with full screen, written down.
class RecordingFullScreen final : public ui::FullScreenService {
public:
    void enter(ui::Form& form) override
    {
        calls.push_back("enter");
        form.set_bounds(0, 0, 1024, 768);
    }
    void leave(ui::Form& form) override
    {
        calls.push_back("leave");
        form.set_bounds(0, 0, 447, 398);
    }
    std::vector<std::string> calls;
};

}

TEST_F(ResumeTest, FullScreenShowsThePictureOverTheScreenUntilEscape)
{
    RecordingFullScreen screen;
    ui::set_full_screen_service(&screen);
    std::vector<bool> told;
    {
        auto form = player();
        form->on_full_screen = [&](bool on) { told.push_back(on); };
        form->set_bounds(0, 0, 447, 398);
        form->OpenMedia(lecture());
        form->SetFullScreen(true);
        // The form's full 1024 x 768 goes to the picture, and the caption, 40 pixels tall, is laid
        // over its bottom.
        EXPECT_EQ(form->Screen.bounds(), (ui::Rect { 0, 0, 1024, 768 })) << "the caption line takes no room";
        // 160 x 120 at 1024 x 768: the same aspect, so the picture fills the screen.
        EXPECT_EQ(form->Screen.picture_area(), (ui::Rect { 0, 0, 1024, 768 }));
        EXPECT_EQ(form->CaptionLabel.bounds(), (ui::Rect { 0, 728, 1024, 768 }));
        EXPECT_EQ(form->children().back(), &form->CaptionLabel) << "the caption lies over the picture";
        // A second request while already full is reported again but does not call enter.
        form->SetFullScreen(true);
        // Space does not leave full screen; Escape does.
        form->key_down(ui::VK_SPACE);
        form->key_down(ui::VK_ESCAPE);
        EXPECT_FALSE(form->FullScreen());
        // Back at 447 x 398, the screen gives up the bottom 40 pixels to the caption line.
        EXPECT_EQ(form->Screen.bounds(), (ui::Rect { 0, 0, 447, 358 }));
        EXPECT_FALSE(form->key_down(ui::VK_ESCAPE)) << "Escape means nothing out of full screen";
        // The form is destroyed while full, which produces the last leave without a report.
        form->SetFullScreen(true);
    }
    // The service is a local object, so it is unset before it goes out of scope.
    ui::set_full_screen_service(nullptr);
    EXPECT_EQ(screen.calls, (std::vector<std::string> { "enter", "leave", "enter", "leave" }))
        << "a form that goes leaves full screen first";
    EXPECT_EQ(told, (std::vector<bool> { true, true, false, true })) << "every change is reported, as before";
}

// No service is set, so the bounds stay as they are and only the change is reported.
TEST_F(ResumeTest, WithoutAScreenFullScreenIsOnlyReported)
{
    auto form = player();
    form->set_bounds(0, 0, 447, 398);
    std::vector<bool> told;
    form->on_full_screen = [&](bool on) { told.push_back(on); };
    form->SetFullScreen(true);
    EXPECT_EQ(form->bounds(), (ui::Rect { 0, 0, 447, 398 }));
    EXPECT_EQ(told, std::vector<bool> { true });
}

}
