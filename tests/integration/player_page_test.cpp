// The form with its real browser and the reference player page: the page's NETOP, created from its
// object element, connects over loopback to the form's event server; the init script reaches the
// page's test player; a play command comes back as a play-state report and a MediaEvent.

#include "tests/TuviPlayer/player_bench.h"

#include "platform/com/hresult.h"
#include "tests/platform/com/temp_registry.h"

#include <dlfcn.h>
#include <gmock/gmock.h>

#include <algorithm>

using namespace tuvi;
using namespace tuvi::test;
using testing::Contains;
using testing::ElementsAre;

namespace {

// The event-sender control, registered in a registry of this process's own.
class PlayerPage : public PlayerTest {
protected:
    static void SetUpTestSuite()
    {
        TempRegistry::use();
        void* library = dlopen(TUVI_SENDER_LIBRARY, RTLD_NOW);
        ASSERT_TRUE(library) << dlerror();
        auto register_server = reinterpret_cast<com::HRESULT (*)()>(dlsym(library, "DllRegisterServer"));
        ASSERT_TRUE(register_server);
        ASSERT_EQ(register_server(), com::S_OK);
    }

    void SetUp() override
    {
        form().WPlayer.on_console_message = [this](const std::string& line) { m_console.push_back(line); };
        form().WPlayer.on_script_error = [this](const std::string& report) { m_problems.push_back(report); };
    }

    bool run_until(const std::function<bool()>& done) { return m_loop.run_until(done, 5000); }

    // The page's players report from a timer: time moves on a millisecond, then the reports travel.
    bool reported(const std::function<bool()>& done)
    {
        m_clock.advance(1);
        return run_until(done);
    }

    bool logged(const std::string& line)
    {
        return std::find(m_console.begin(), m_console.end(), line) != m_console.end();
    }

    std::vector<std::string> m_console;
    std::vector<std::string> m_problems;
};

}

TEST_F(PlayerPage, ThePageConnectsIsInitialisedAndReportsPlaying)
{
    controller().WriteFileName("lecture.wmv");
    size_control(640, 480);
    controller().WriteInitPlayerURL(TUVI_PLAYER_PAGE);
    EXPECT_THAT(m_console, ElementsAre("NETOP.PlayerPort=" + std::to_string(model().event_port())));

    // The page's sender connects: the init script runs in the page, whose player opens the media.
    ASSERT_TRUE(run_until([&] { return model().page_connected(); }));
    ASSERT_TRUE(reported([&] { return model().duration() == 600000 && int32_t(model().play_state()) == 1; }));
    EXPECT_THAT(m_statements, ElementsAre("InitPlayFile('lecture.wmv','');"));
    EXPECT_TRUE(logged("InitPlayFile(\"lecture.wmv\", \"\")"));
    EXPECT_TRUE(logged("WMPPlayer.FileName=\"lecture.wmv\""));
    EXPECT_EQ(form().StatusCaption.caption(), "\xC0\xE7\xBB\xFD \xC1\xD8\xBA\xF1 \xBF\xCF\xB7\xE1"); // 재생 준비 완료

    controller().Play();
    EXPECT_TRUE(logged("WMPPlayer.Play()"));
    ASSERT_TRUE(reported([&] { return int32_t(model().play_state()) == 2; }));
    tick();
    EXPECT_THAT(m_events, Contains(RaisedEvent { "MediaEvent", "2", k_playing }));
    EXPECT_EQ(form().StatusCaption.caption(), k_playing);

    // The page's timeline moves on its clock and reports where it is.
    m_clock.advance(1000);
    ASSERT_TRUE(reported([&] { return model().current_position() == 1000; }));
    EXPECT_EQ(form().Position_Label.caption(), "00:01 | ");
    EXPECT_TRUE(m_problems.empty()) << m_problems.front();
}

TEST_F(PlayerPage, TheStreamingPlayerIsSetUpAndStartedByTheInitScript)
{
    controller().WriteFileName("kpl://10.0.0.5/lec/a01.kpl:8000");
    controller().WriteContentsKey("LEC-A01");
    controller().WriteInitPlayerURL(TUVI_PLAYER_PAGE);
    ASSERT_TRUE(run_until([&] { return model().page_connected(); }));
    ASSERT_TRUE(reported([&] { return int32_t(model().play_state()) == 2; }));
    EXPECT_THAT(m_console,
        ElementsAre("NETOP.PlayerPort=" + std::to_string(model().event_port()), "Kinoplay.WebScriptURL=\"\"",
            "Kinoplay.ServerIP=\"10.0.0.5\"", "Kinoplay.ServerPort=8000", "initBookmark(\"LEC-A01\")",
            "Kinoplay.MediaFile=\"/lec/a01.kpl\"", "Kinoplay.PlayPause(0)"));

    controller().ChangeSpeed(0, 3.0f);
    controller().ToggleFullScreen();
    ASSERT_TRUE(reported([&] { return model().enable_full_screen() == 1; }));
    tick();
    EXPECT_THAT(m_events, Contains(RaisedEvent { "MediaEvent", "10", "1" }));
    EXPECT_TRUE(logged("setSpeed(3)"));
    EXPECT_TRUE(logged("Kinoplay.ToggleFullScreen()"));
    EXPECT_TRUE(m_problems.empty()) << m_problems.front();
}
