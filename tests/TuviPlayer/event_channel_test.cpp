// The event channel: the page's messages as one read of its connection carries them, the queue of
// automation events raised on Timer1's tick, and the loopback server itself.

#include "tests/TuviPlayer/player_bench.h"

#include "TuviPlayer/player_texts.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/net/tcp_client.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

using namespace tuvi;
using namespace tuvi::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Each test starts with lecture.wmv as the media name, a connected page, a 600000 ms duration and
// a status caption of "before". The caption acts as a marker: a test that still finds "before"
// knows no message or event changed it.
class EventChannel : public PlayerTest {
protected:
    void SetUp() override
    {
        // The name is written before the page connects, so a later connection's init script
        // carries it, as the connection tests below expect.
        controller().WriteFileName("lecture.wmv");
        connect_page();
        size_control(587); // a 400-pixel position bar
        controller().SetDurationValue(600000);
        // Later tests compare with this text, or restore it, to tell whether the status changed.
        form().StatusCaption.set_caption("before");
    }

    // A connection like the page's event sender makes, to the form's event port.
    std::unique_ptr<net::TcpClient> connect_sender()
    {
        auto client = std::make_unique<net::TcpClient>(m_loop);
        client->set_port(model().event_port());
        client->open();
        // Waits up to 3000 ms for the client to leave the connecting state, then returns it
        // whatever state it reached. Callers that need a live connection assert that themselves.
        m_loop.run_until([&] { return client->state() != net::ClientState::connecting; }, 3000);
        return client;
    }

    // Returns false once 3000 ms pass without done becoming true, so an ASSERT_TRUE around it
    // fails instead of hanging.
    bool run_until(const std::function<bool()>& done) { return m_loop.run_until(done, 3000); }
};

}

// Both messages of one read are applied at once, but the MediaEvent and the status text wait for
// Timer1's tick.
TEST_F(EventChannel, PositionThenPlayStateInOneRead)
{
    // Each message is a three-character code, a value and a carriage return. Here code 122 with
    // 2000 moves the position to 2000 ms, and code 124 with 2 sets play state 2.
    deliver("1222000\r1242\r");
    EXPECT_EQ(model().current_position(), 2000);
    EXPECT_EQ(form().Position_Label.caption(), "00:02 | ");
    EXPECT_EQ(int32_t(model().play_state()), 2);
    // Delivery only queues the event; nothing is raised before the tick.
    EXPECT_THAT(m_events, IsEmpty());
    EXPECT_EQ(form().StatusCaption.caption(), "before");
    tick();
    EXPECT_THAT(take_events(), ElementsAre(RaisedEvent { "MediaEvent", "2", k_playing }));
    EXPECT_EQ(form().StatusCaption.caption(), k_playing);
    // The tick that empties the queue also switches Timer1 off.
    EXPECT_FALSE(form().Timer1.enabled());
}

TEST_F(EventChannel, EachMessageDoesWhatItsCodeSays)
{
    struct Case {
        const char* what;
        std::string bytes;
        int32_t position;
        int32_t duration;
        int32_t full_screen;
        std::string status;
        Events events;
    };
    // Each row gives the bytes, then the position, duration, full-screen state, status and events
    // expected after a tick. For example, "123754321.9" stores a duration of 754321, while
    // "1233e10" does not fit in 32 bits and leaves 600000.
    const Case cases[] = {
        { "a code alone is skipped", "122\r", 0, 600000, 0, "before", {} },
        { "a status code alone is skipped, not an empty status", "125\r", 0, 600000, 0, "before", {} },
        { "the length, truncated", "123754321.9\r", 0, 754321, 0, "before", {} },
        { "the full-screen state", "2061\r", 0, 600000, 1, "before", { { "MediaEvent", "10", "1" } } },
        { "a status text", "125\xB9\xF6\xC6\xDB\xB8\xB5\r", 0, 600000, 0, "\xB9\xF6\xC6\xDB\xB8\xB5", {} }, // 버퍼링
        { "unknown codes", "1211000\r999x\r", 0, 600000, 0, "before", {} },
        { "a bad code, then a good message", "1x2500\r1225000\r", 5000, 600000, 0, "before", {} },
        { "a bad value, then a good message", "1225x00\r1225000\r", 5000, 600000, 0, "before", {} },
        { "a bad length, then a good one", "123abc\r123300000\r", 0, 300000, 0, "before", {} },
        { "a length past 32 bits is skipped", "1233e10\r", 0, 600000, 0, "before", {} },
        { "a bad state, then a good one", "1242.5\r1243\r", 0, 600000, 0, k_paused, { { "MediaEvent", "3", k_paused } } },
        { "a line feed spoils the next code only", "1221000\r\n1222000\r1225000\r", 5000, 600000, 0, "before", {} },
        { "two play states give two events in order", "1242\r1243\r", 0, 600000, 0, k_paused,
            { { "MediaEvent", "2", k_playing }, { "MediaEvent", "3", k_paused } } },
    };
    for (const Case& c : cases) {
        // Returns every checked field to a known start: play state 0, full screen off, duration
        // 600000, position 0 and status "before".
        deliver("1240\r2060\r123600000\r1220\r125before\r");
        tick();
        // Drops whatever the baseline raised, so each case sees only the events of its own bytes.
        take_events();
        deliver(c.bytes);
        // Play-state and full-screen events reach m_events only on a tick.
        tick();
        EXPECT_EQ(model().current_position(), c.position) << c.what;
        EXPECT_EQ(model().duration(), c.duration) << c.what;
        EXPECT_EQ(model().enable_full_screen(), c.full_screen) << c.what;
        EXPECT_EQ(form().StatusCaption.caption(), c.status) << c.what;
        EXPECT_EQ(take_events(), c.events) << c.what;
    }
}

// While the knob is dragged, incoming position reports are not applied; after the release they are
// applied again.
TEST_F(EventChannel, PositionReportsWaitWhileTheKnobIsDragged)
{
    controller().SetPlayStateValue(2);
    form().Position_Area.on_mouse_down(ui::mbLeft, 0, 5, 5); // on the knob at the start
    ASSERT_TRUE(form().Dragging());
    deliver("12290000\r");
    // The report that arrived during the drag left the position at 0.
    EXPECT_EQ(model().current_position(), 0);
    form().Position_Area.on_mouse_up(ui::mbLeft, 0, 5, 5);
    deliver("12290000\r");
    // 90000 ms is shown as 01:30.
    EXPECT_EQ(model().current_position(), 90000);
    EXPECT_EQ(form().Position_Label.caption(), "01:30 | ");
    EXPECT_THAT(m_statements, ElementsAre("WMPPlayer.CurrentPosition=0;")); // the release; reports send nothing
}

// The page's play-state event and the controller's posted events share one queue. They are raised
// in the order they entered it.
TEST_F(EventChannel, EveryPostedEventIsRaisedOnTheNextTickInOrder)
{
    controller().PostEvent(player::EventKind::BookmarkEventKind, 61, "/tmp/tbm/temp/key_001.jpg");
    deliver("1242\r");
    controller().PostEvent(player::EventKind::ScriptEventKind, 7, "script");
    // An unnamed kind value of 9 is raised under the bookmark event name, as the expected list
    // shows.
    controller().PostEvent(player::EventKind(9), 62, "/tmp/tbm/temp/key_002.jpg");
    // After 9 ms of the test clock nothing is raised; the tick comes at 10 ms.
    m_clock.advance(9);
    EXPECT_THAT(m_events, IsEmpty());
    m_clock.advance(1);
    EXPECT_THAT(take_events(),
        ElementsAre(RaisedEvent { "BookmarkEvent", "61", "/tmp/tbm/temp/key_001.jpg" },
            RaisedEvent { "MediaEvent", "2", k_playing }, RaisedEvent { "ScriptEvent", "7", "script" },
            RaisedEvent { "BookmarkEvent", "62", "/tmp/tbm/temp/key_002.jpg" }));
    EXPECT_EQ(form().StatusCaption.caption(), k_playing);
    EXPECT_FALSE(form().Timer1.enabled());
    // The previous tick emptied the queue, so this one raises nothing.
    tick();
    EXPECT_THAT(m_events, IsEmpty());
}

// An event that a sink posts while events are being raised is not raised in the same pass. A tick
// only works through what was queued when it began.
TEST_F(EventChannel, AnEventPostedWhileRaisingWaitsForTheNextTick)
{
    controller().on_media_event = [this](const std::string& p1, const std::string& p2) {
        m_events.push_back({ "MediaEvent", p1, p2 });
        if (p1 == "2")
            controller().PostEvent(player::EventKind::MediaEventKind, 3, k_paused);
    };
    controller().PostEvent(player::EventKind::MediaEventKind, 2, k_playing);
    tick();
    EXPECT_THAT(take_events(), ElementsAre(RaisedEvent { "MediaEvent", "2", k_playing }));
    tick();
    EXPECT_THAT(take_events(), ElementsAre(RaisedEvent { "MediaEvent", "3", k_paused }));
}

// When a sink destroys the form, the tick stops raising, so the second play state (3) is never
// delivered.
TEST_F(EventChannel, ASinkMayReleaseTheControlWhileEventsWait)
{
    controller().on_media_event = [this](const std::string& p1, const std::string&) {
        m_events.push_back({ "MediaEvent", p1, "" });
        // Destroys the form from inside its own event handler.
        m_form.reset();
    };
    deliver("1242\r1243\r");
    tick();
    EXPECT_EQ(m_form, nullptr);
    EXPECT_THAT(m_events, ElementsAre(RaisedEvent { "MediaEvent", "2", "" }));
}

// Every new connection to the event port receives the init script again, built from the current
// media and SAMI names.
TEST_F(EventChannel, EachConnectionOfThePageGetsTheInitScript)
{
    controller().WriteSAMIFileName("lecture.smi");
    // Cleared so that only the statements sent for the connections below are counted.
    m_statements.clear();
    auto first = connect_sender();
    ASSERT_TRUE(run_until([&] { return m_statements.size() == 1; }));
    auto second = connect_sender();
    ASSERT_TRUE(run_until([&] { return m_statements.size() == 2; }));
    EXPECT_THAT(m_statements, ElementsAre("InitPlayFile('lecture.wmv','lecture.smi');",
                                  "InitPlayFile('lecture.wmv','lecture.smi');"));
    EXPECT_TRUE(model().page_connected());
}

// The peer_owner hook makes each connection look as if another user id owns it. Such a connection
// is closed without an init script, and the status shows how many have been closed so far: 1, then
// 2.
TEST_F(EventChannel, AnotherUsersConnectionIsClosedUnservedAndCountedInTheStatus)
{
    controller().channel().server().peer_owner = [](int) { return std::optional<uid_t>(::getuid() + 4242); };
    m_statements.clear();
    for (int count = 1; count <= 2; ++count) {
        auto stranger = connect_sender();
        ASSERT_TRUE(run_until([&] { return form().StatusCaption.caption() != "before"; })) << count;
        EXPECT_EQ(form().StatusCaption.caption(), base::format(player::text::k_foreign_peer_closed, count));
        // Restores the marker so the next pass waits for the second count to appear.
        form().StatusCaption.set_caption("before");
    }
    EXPECT_THAT(m_statements, IsEmpty()) << "no init script: the lecture does not start again";
}

// A message split across two sends is handled once it is complete. Bytes left unfinished on a
// connection are dropped with that connection.
TEST_F(EventChannel, AMessageSplitOverTwoWritesIsHandledOnceWhole)
{
    auto sender = connect_sender();
    ASSERT_EQ(sender->state(), net::ClientState::active);
    // The "12" after the first message is held until the next send completes it as "1243\r".
    sender->send("1222000\r12");
    ASSERT_TRUE(run_until([&] { return model().current_position() == 2000; }));
    sender->send("43\r");
    ASSERT_TRUE(run_until([&] { return int32_t(model().play_state()) == 3; }));

    // What a connection left unfinished is not taken up by another one.
    sender->send("12");
    // Gives the server time to read the stray "12" before the connection closes.
    m_loop.run_once(50);
    sender.reset();
    auto next = connect_sender();
    // On this new connection "42\r" alone is a bad code, so play state stays 3, while the message
    // after it still sets the position.
    next->send("42\r1225000\r");
    ASSERT_TRUE(run_until([&] { return model().current_position() == 5000; }));
    EXPECT_EQ(int32_t(model().play_state()), 3);
}

// Finds a port p that can be held while p + 1 is free, holds p, and expects the form's search
// starting at p to settle on p + 1.
TEST_F(EventChannel, ATakenPortMovesTheServerToTheNextOne)
{
    int taken = 0;
    net::TcpServer holder(m_loop);
    // Up to 20 tries, because either port may be taken between the check and the open; a failed
    // open throws, and the loop tries again.
    for (int attempt = 0; attempt < 20 && !taken; ++attempt) {
        int port = free_port();
        try {
            net::TcpServer next(m_loop);
            next.open(port + 1); // the port after it must be free for the form
            // Closed at once so the form can open this port.
            next.close();
            holder.open(port);
            taken = port;
        } catch (const base::Error&) {
        }
    }
    ASSERT_NE(taken, 0);
    auto moved = make_form(taken);
    EXPECT_EQ(moved->controller().model().event_port(), taken + 1);
}

TEST_F(EventChannel, TheServerListensOnTheLoopbackAddressOnly)
{
    // Connects a raw socket to the event port at the given address. Returns 0 on success, or the
    // errno of the failed connect.
    auto connects = [&](const char* address) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(model().event_port()));
        inet_pton(AF_INET, address, &to.sin_addr);
        int result = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
        // errno is saved before close, which may overwrite it.
        int error = errno;
        close(fd);
        return result == 0 ? 0 : error;
    };
    EXPECT_EQ(connects("127.0.0.1"), 0);
    EXPECT_EQ(connects("127.0.0.2"), ECONNREFUSED);
}

// With 65535 held, a search that starts there has no port left to try, so it must throw an error
// that names the range.
TEST_F(EventChannel, ThePortSearchEndsAt65535WithAClearError)
{
    net::TcpServer holder(m_loop);
    try {
        holder.open(65535);
    } catch (const base::Error& busy) {
        // The test cannot run if something else already holds 65535.
        GTEST_SKIP() << "port 65535 is in use here: " << busy.utf8();
    }
    try {
        make_form(65535);
        // Reached only when make_form did not throw.
        ADD_FAILURE() << "a form opened its server with every port taken";
    } catch (const base::Error& error) {
        EXPECT_THAT(error.utf8(), HasSubstr("no free port for its event server on 127.0.0.1 from 65535 to 65535"));
    }
}
