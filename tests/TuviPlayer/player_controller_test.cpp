// The player controller apart from any form: a view of the test's own records what the controller
// shows and answers what it asks, so commands, page reports and events are seen at the seam.

#include "TuviPlayer/player_controller.h"

#include "platform/loop/loop.h"
#include "platform/net/tcp_server.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace tuvi;
using namespace tuvi::player;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Every request of the controller as a line of text, in order.
class RecordingView final : public PlayerView {
public:
    void run_in_page(const std::string& statement) override { shown.push_back("page " + statement); }
    void navigate(const std::string& address) override { shown.push_back("navigate " + address); }
    void show_status(const std::string& text) override { shown.push_back("status " + text); }
    void show_speed(int selected) override { shown.push_back("speed " + std::to_string(selected)); }
    void show_mute(bool muted) override { shown.push_back(muted ? "muted" : "not muted"); }
    void show_position(int32_t position_ms) override { shown.push_back("position " + std::to_string(position_ms)); }
    bool show_volume(int32_t volume) override
    {
        shown.push_back("volume " + std::to_string(volume));
        return volume_bar_ready;
    }
    void show_duration(int32_t duration_ms) override { shown.push_back("duration " + std::to_string(duration_ms)); }
    bool knob_held() const override { return held; }
    std::optional<RecordMode> ask_record_mode() override { return std::exchange(record_answer, std::nullopt); }
    image::Bitmap player_area_picture() override { return image::Bitmap(4, 3); }
    const image::Bitmap& bookmark_picture() const override { return picture; }
    void keep_bookmark_picture(image::Bitmap kept) override { picture = std::move(kept); }

    std::vector<std::string> take() { return std::exchange(shown, {}); }

    std::vector<std::string> shown;
    bool volume_bar_ready { true };
    bool held { false };
    std::optional<RecordMode> record_answer;
    image::Bitmap picture;
};

class PlayerControllerTest : public testing::Test {
protected:
    PlayerControllerTest()
    {
        ui::set_dialog_service(&m_dialogs);
        // As the form sets its timers up: events on a 10 ms tick, none running yet.
        for (ui::Timer* timer : { &m_events, &m_usage, &m_snapshot })
            timer->set_enabled(false);
        m_events.set_interval(10);
    }
    ~PlayerControllerTest() override { ui::set_dialog_service(nullptr); }

    int free_port()
    {
        net::TcpServer probe(m_loop);
        probe.open(0);
        return probe.port();
    }

    // The page's event sender connects; what it was told on the way is forgotten.
    void connect_page()
    {
        m_controller.ServerSocketClientConnect(1);
        m_view.take();
    }

    loop::ManualClock m_clock;
    loop::Loop m_loop { m_clock };
    ui::ScriptedDialogs m_dialogs;
    ui::Timer m_events;
    ui::Timer m_usage;
    ui::Timer m_snapshot;
    RecordingView m_view;
    PlayerController m_controller { m_view, { m_events, m_usage, m_snapshot }, free_port() };
};

}

TEST_F(PlayerControllerTest, StatementsWaitForThePageAndThenGoThroughTheView)
{
    m_controller.WriteFileName("lecture.wmv");
    m_controller.Play();
    EXPECT_THAT(m_view.take(), IsEmpty());
    m_controller.ServerSocketClientConnect(1);
    EXPECT_THAT(m_view.take(), ElementsAre("page InitPlayFile('lecture.wmv','');"));
    m_controller.Play();
    m_controller.WriteInitPlayerURL("file:///player.html");
    EXPECT_THAT(m_view.take(),
        ElementsAre("page WMPPlayer.Play();",
            "navigate file:///player.html?InitPort=" + std::to_string(m_controller.model().event_port())));
}

TEST_F(PlayerControllerTest, PageReportsGoIntoTheModelAndTheViewShowsThem)
{
    connect_page();
    m_controller.ServerSocketClientRead(1, "123600000.0\r122700000\r125busy\r");
    EXPECT_EQ(m_controller.model().duration(), 600000);
    EXPECT_EQ(m_controller.model().current_position(), 600000);
    EXPECT_THAT(m_view.take(), ElementsAre("duration 600000", "position 600000", "status busy"));
    m_view.held = true; // the learner holds a knob: the page's positions wait
    m_controller.ServerSocketClientRead(1, "12215000\r");
    EXPECT_EQ(m_controller.model().current_position(), 600000);
    EXPECT_THAT(m_view.take(), IsEmpty());
}

TEST_F(PlayerControllerTest, APlayStateIsRaisedOnTheNextTickAndThenShown)
{
    std::vector<std::string> raised;
    m_controller.on_media_event = [&](const std::string& p1, const std::string& p2) { raised.push_back(p1 + " " + p2); };
    connect_page();
    m_controller.ServerSocketClientRead(1, "1242\r");
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(m_usage.enabled());
    m_clock.advance(10);
    const std::string playing = "\xC0\xE7\xBB\xFD\xC1\xDF"; // 재생중
    EXPECT_THAT(raised, ElementsAre("2 " + playing));
    EXPECT_THAT(m_view.take(), ElementsAre("status " + playing));
}

TEST_F(PlayerControllerTest, AVolumeGoesToThePageOnlyOnceTheViewHasABarForIt)
{
    connect_page();
    m_view.volume_bar_ready = false;
    m_controller.WriteVolume(40);
    EXPECT_EQ(m_controller.VolumePercent(), 40);
    EXPECT_THAT(m_view.take(), ElementsAre("volume 4000"));
    m_view.volume_bar_ready = true;
    m_controller.SetVolumeLevel(12000);
    EXPECT_THAT(m_view.take(), ElementsAre("volume 10000", "page WMPPlayer.Volume=0;"));
}

TEST_F(PlayerControllerTest, RecordingFollowsTheAnswerTheViewGives)
{
    connect_page();
    m_controller.Record("a");
    EXPECT_THAT(m_view.take(), IsEmpty());
    EXPECT_FALSE(m_controller.model().recording());
    m_view.record_answer = RecordMode::RecordVod;
    m_controller.Record("a");
    EXPECT_THAT(m_view.take(), ElementsAre("page VODRecord('a');"));
    EXPECT_EQ(m_controller.model().record_mode(), RecordMode::RecordVod);
}
