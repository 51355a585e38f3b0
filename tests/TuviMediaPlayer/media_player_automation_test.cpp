// The native player's automation members as the player page's script calls them: loudness on
// both scales and muting, the lecture server's fields, the display size, and the position in
// seconds.

#include "TuviMediaPlayer/automation_object.h"
#include "TuviMediaPlayer/player_volume.h"
#include "platform/base/text.h"
#include "platform/loop/loop.h"
#include "tests/TuviMediaPlayer/disk_audio.h"
#include "tests/TuviMediaPlayer/test_media.h"
#include "tests/support/dispatch_calls.h"
#include "tests/support/own_rate_block.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <vector>

namespace tuvi::mediaplayer {
namespace {

using com::Variant;

TEST(PlayerVolume, EachScaleSetsTheGainAndReadsBackClamped)
{
    struct Case {
        const char* what;
        bool decibels; // else percent
        int32_t written;
        int32_t read;
        double gain;
    };
    // Decibels are written in hundredths, so the gain is 10^(value/2000): -2000 gives 0.1 and
    // -1000 gives 10^-0.5. The scale clamps to -5000..0, and its bottom gives exactly 0 rather
    // than 10^-2.5. Percent clamps to 0..100, and its gain is percent / 100.
    const Case cases[] = {
        { "0 dB is the sound as decoded", true, 0, 0, 1.0 },
        { "-10 dB", true, -1000, -1000, 0.31622776601683794 },
        { "-20 dB is a tenth", true, -2000, -2000, 0.1 },
        { "-40 dB", true, -4000, -4000, 0.01 },
        { "the bottom of the scale is silence", true, -5000, -5000, 0.0 },
        { "below the bottom", true, -7000, -5000, 0.0 },
        { "above 0 dB", true, 600, 0, 1.0 },
        { "half", false, 50, 50, 0.5 },
        { "none", false, 0, 0, 0.0 },
        { "above the top", false, 150, 100, 1.0 },
        { "below none", false, -5, 0, 0.0 },
    };
    for (const Case& c : cases) {
        PlayerVolume volume;
        if (c.decibels) {
            volume.set_hundredths_db(c.written);
            EXPECT_EQ(volume.hundredths_db(), c.read) << c.what;
        } else {
            volume.set_percent(c.written);
            EXPECT_EQ(volume.percent(), c.read) << c.what;
        }
        EXPECT_NEAR(volume.gain(), c.gain, 1e-12) << c.what;
    }
}

TEST(PlayerVolume, EveryWriteTellsTheGainItLeaves)
{
    PlayerVolume volume;
    std::vector<double> told;
    volume.on_gain = [&](double gain) { told.push_back(gain); };
    volume.set_percent(50);
    volume.set_muted(true);
    volume.set_muted(false);
    volume.set_hundredths_db(-2000);
    // on_gain is called after every write with the gain it leaves: muting gives 0, unmuting brings
    // back the 0.5 of the last percent write, and -2000 then gives 0.1.
    EXPECT_EQ(told, (std::vector<double> { 0.5, 0.0, 0.5, 0.1 }));
}

// The control on a two-second lecture, on a loop with a manual clock, its sound into SDL's disk
// driver.
class MediaPlayerAutomationTest : public testing::Test, public test::DispatchCalls {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new test::TempFolder;
        test::make_test_media(*s_folder / "lecture.mkv", 2);
        test::make_ramp_media(*s_folder / "ramp.mkv", 2);
    }
    static void TearDownTestSuite() { delete s_folder; }

    void SetUp() override
    {
        // Every test gets a temporary registry, a rate block of its own, and sound written into
        // played.raw.
        test::TempRegistry::use();
        test::use_own_rate_block();
        test::play_sound_into(*s_folder / "played.raw");
    }

    // DispatchCalls sends its put, get and method calls to this control.
    com::IDispatch& dispatch_target() override { return *control; }
    double gain() { return control->form().Volume().gain(); }

    static test::TempFolder* s_folder;
    loop::ManualClock clock;
    // The loop takes the clock at construction, and members are built in declaration order, so the
    // clock must be declared first.
    loop::Loop loop { clock };
    com::ComPtr<TTuviMediaPlayerImpl> control = com::make<TTuviMediaPlayerImpl>();
};

test::TempFolder* MediaPlayerAutomationTest::s_folder = nullptr;

TEST_F(MediaPlayerAutomationTest, VolumeInHundredthsOfADecibelAndSetVolumeInPercentShareOneGain)
{
    ASSERT_EQ(put(u"Volume", int32_t(-2000)), com::S_OK);
    EXPECT_EQ(get(u"Volume"), Variant(int32_t(-2000)));
    EXPECT_DOUBLE_EQ(gain(), 0.1);

    ASSERT_EQ(method(u"SetVolume", { Variant(int32_t(50)) }), com::S_OK);
    EXPECT_DOUBLE_EQ(gain(), 0.5) << "the last write of either scale";
    // Volume reads back its own last write even though the later SetVolume 50 set the gain to 0.5.
    EXPECT_EQ(get(u"Volume"), Variant(int32_t(-2000))) << "each scale reads back its own last write";

    // -9000 is clamped to the bottom, -5000, which gives a gain of exactly 0.
    ASSERT_EQ(put(u"Volume", int32_t(-9000)), com::S_OK);
    EXPECT_EQ(get(u"Volume"), Variant(int32_t(-5000)));
    EXPECT_EQ(gain(), 0.0);
}

TEST_F(MediaPlayerAutomationTest, TheRendererPlaysTheSoundAtTheGainOfTheVolume)
{
    ASSERT_EQ(put(u"FileName", base::utf8_to_utf16((*s_folder / "ramp.mkv").string())), com::S_OK);
    ASSERT_EQ(method(u"SetPosition", { Variant(int32_t(1000)) }), com::S_OK);
    ASSERT_EQ(put(u"Volume", int32_t(-2000)), com::S_OK);
    ASSERT_EQ(method(u"Play"), com::S_OK);
    clock.advance(100);
    const std::vector<int16_t> heard = test::heard_after_silence(*s_folder / "played.raw", 1);
    ASSERT_EQ(heard.size(), 1u) << "nothing was played";
    // The ramp's sound grows with media time; at 1 s the full-scale value is 32768 x
    // k_ramp_per_second, and at -20 dB it must be heard at a tenth of that, within 2%.
    const double at_one_second = 32768 * test::k_ramp_per_second;
    EXPECT_NEAR(heard[0], at_one_second * 0.1, at_one_second * 0.1 * 0.02) << "a tenth of the sound at 1 s";
}

TEST_F(MediaPlayerAutomationTest, MuteSilencesWithoutForgettingTheLoudness)
{
    ASSERT_EQ(method(u"SetVolume", { Variant(int32_t(40)) }), com::S_OK);
    EXPECT_EQ(get(u"Mute"), Variant(int32_t(0)));

    // A script writes -1 for true; it reads back as 1, and the gain is 0 until unmuted, when the
    // 0.4 from SetVolume 40 returns.
    ASSERT_EQ(put(u"Mute", int32_t(-1)), com::S_OK) << "a script's true";
    EXPECT_EQ(get(u"Mute"), Variant(int32_t(1)));
    EXPECT_EQ(gain(), 0.0);
    ASSERT_EQ(put(u"Mute", int32_t(0)), com::S_OK);
    EXPECT_DOUBLE_EQ(gain(), 0.4);

    ASSERT_EQ(method(u"ToggleMute"), com::S_OK);
    EXPECT_EQ(get(u"Mute"), Variant(int32_t(1)));
    EXPECT_EQ(gain(), 0.0);
    ASSERT_EQ(method(u"ToggleMute"), com::S_OK);
    EXPECT_EQ(get(u"Mute"), Variant(int32_t(0)));
    EXPECT_DOUBLE_EQ(gain(), 0.4);
}

TEST_F(MediaPlayerAutomationTest, TheLectureServerFieldsReadBackAsWrittenAndOpenNothingAlone)
{
    // The fields read back as written, and FileName stays empty, so none of them opened media.
    ASSERT_EQ(put(u"MediaItem", int32_t(7)), com::S_OK) << "no server yet: kept only";
    ASSERT_EQ(put(u"ServerIP", std::u16string(u"127.0.0.1")), com::S_OK);
    ASSERT_EQ(put(u"ServerPort", int32_t(8000)), com::S_OK);
    ASSERT_EQ(put(u"AccessMode", int32_t(2)), com::S_OK);
    EXPECT_EQ(get(u"MediaItem"), Variant(int32_t(7)));
    EXPECT_EQ(get(u"ServerIP"), Variant(std::u16string(u"127.0.0.1")));
    EXPECT_EQ(get(u"ServerPort"), Variant(int32_t(8000)));
    EXPECT_EQ(get(u"AccessMode"), Variant(int32_t(2)));
    EXPECT_EQ(get(u"FileName"), Variant(std::u16string()));
}

TEST_F(MediaPlayerAutomationTest, DisplaySizeThreeIsFullScreen)
{
    struct Case {
        int32_t written;
        int32_t read;
        bool full_screen;
    };
    // 3 means full screen and reads back as 3; 2 reads back as 0 and leaves full screen. After the
    // last case, ToggleFullScreen sets DisplaySize to 3.
    for (const Case& c : { Case { 3, 3, true }, Case { 0, 0, false }, Case { 3, 3, true }, Case { 2, 0, false } }) {
        ASSERT_EQ(put(u"DisplaySize", c.written), com::S_OK);
        EXPECT_EQ(get(u"DisplaySize"), Variant(c.read)) << c.written;
        EXPECT_EQ(control->form().FullScreen(), c.full_screen) << c.written;
    }
    ASSERT_EQ(method(u"ToggleFullScreen"), com::S_OK);
    EXPECT_EQ(get(u"DisplaySize"), Variant(int32_t(3)));
}

TEST_F(MediaPlayerAutomationTest, CurrentPositionIsInSecondsAndPositionInMilliseconds)
{
    ASSERT_EQ(put(u"FileName", base::utf8_to_utf16((*s_folder / "lecture.mkv").string())), com::S_OK);
    // CurrentPosition is a double in seconds and Position an integer in milliseconds: 1.25 s reads
    // back as 1250 ms.
    ASSERT_EQ(put(u"CurrentPosition", 1.25), com::S_OK);
    EXPECT_EQ(get(u"Position"), Variant(int32_t(1250)));
    EXPECT_EQ(get(u"CurrentPosition"), Variant(1.25));

    ASSERT_EQ(method(u"SetPosition", { Variant(int32_t(500)) }), com::S_OK);
    EXPECT_EQ(get(u"CurrentPosition"), Variant(0.5));
    ASSERT_EQ(method(u"Play"), com::S_OK);
    clock.advance(700);
    // 500 ms plus 700 ms of play at rate 1 gives 1.2 s, or 1200 ms.
    EXPECT_EQ(get(u"CurrentPosition"), Variant(1.2));
    EXPECT_EQ(get(u"Position"), Variant(int32_t(1200)));
}

}
}
