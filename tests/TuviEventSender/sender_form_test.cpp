// The form's connection and wire format, seen from a loopback server that stands in for the
// player control's event server.

#include "TuviEventSender/form.h"
#include "platform/base/error.h"
#include "tests/TuviEventSender/sender_test_loop.h"

#include <gmock/gmock.h>

#include <memory>

using namespace tuvi;
using namespace tuvi::test;
using sender::TTuviPlayerEventSender;
using testing::HasSubstr;

namespace {

class SenderFormTest : public SenderTest {
protected:
    // Points the form at `port` and waits until the attempt has come to an end either way.
    bool connect(int port)
    {
        m_form->SetPlayerPort(port);
        return run_until([&] { return m_form->ClientSocket.state() != net::ClientState::connecting; })
            && m_form->ClientSocket.state() == net::ClientState::active;
    }

    std::unique_ptr<TTuviPlayerEventSender> m_form = std::make_unique<TTuviPlayerEventSender>();
};

}

TEST_F(SenderFormTest, StartsAsDesignedAndConnectsToNothing)
{
    EXPECT_EQ(m_form->caption(), "TuviPlayerEventSender");
    EXPECT_EQ(m_form->client_width(), 385);
    EXPECT_EQ(m_form->client_height(), 84);
    EXPECT_FALSE(m_form->visible());
    EXPECT_EQ(m_form->find_component("Timer1"), &m_form->Timer1);
    EXPECT_FALSE(m_form->Timer1.enabled());
    EXPECT_EQ(m_form->Timer1.interval(), 1000);
    EXPECT_EQ(m_form->ClientSocket.host(), "localhost");
    EXPECT_EQ(m_form->PlayerPort(), 150);
    m_loop.run_once(0);
    EXPECT_EQ(m_form->ClientSocket.state(), net::ClientState::inactive);
}

TEST_F(SenderFormTest, EachEventIsCodeValueAndOneCarriageReturn)
{
    struct Case {
        const char* what;
        std::string code;
        std::string value;
        std::string wire;
    };
    const Case cases[] = {
        { "a position", "122", "5000", "\x31\x32\x32\x35\x30\x30\x30\x0D" },
        { "no value", "403", "", "\x34\x30\x33\x0D" },
        { "the bookmark request", "403", "bookmark", "403bookmark\r" },
        // "재생중" in code page 949: two bytes per syllable.
        { "Korean status text", "125", "\xC0\xE7\xBB\xFD\xC1\xDF", "125\xC0\xE7\xBB\xFD\xC1\xDF\r" },
        { "no line feed added, none taken away", "125", "a\nb", "125a\nb\r" },
    };
    PlayerServer player(m_loop);
    ASSERT_TRUE(connect(player.port()));
    std::string expected;
    for (const Case& c : cases) {
        m_form->SendEvent(c.code, c.value);
        expected += c.wire;
        ASSERT_TRUE(run_until([&] { return player.received.size() >= expected.size(); })) << c.what;
        EXPECT_EQ(player.received, expected) << c.what;
    }
}

TEST_F(SenderFormTest, NothingIsWrittenUntilTheConnectionIsUp)
{
    PlayerServer player(m_loop);
    m_form->SendEvent("122", "1000"); // never connected
    m_form->SetPlayerPort(player.port());
    m_form->SendEvent("122", "2000"); // still connecting
    ASSERT_TRUE(run_until([&] { return m_form->ClientSocket.state() == net::ClientState::active; }));
    m_form->SendEvent("122", "3000");
    ASSERT_TRUE(run_until([&] { return !player.received.empty(); }));
    EXPECT_EQ(player.received, "1223000\r");
}

TEST_F(SenderFormTest, ARefusedConnectionLeavesTheSocketInactiveAndDropsEvents)
{
    EXPECT_FALSE(connect(unused_port()));
    EXPECT_EQ(m_form->ClientSocket.state(), net::ClientState::inactive);
    m_form->SendEvent("122", "1000");

    // No retry: only writing PlayerPort again connects.
    PlayerServer player(m_loop);
    m_loop.run_until([] { return false; }, 100);
    EXPECT_EQ(player.connects, 0);
    ASSERT_TRUE(connect(player.port()));
    m_form->SendEvent("122", "2000");
    ASSERT_TRUE(run_until([&] { return !player.received.empty(); }));
    EXPECT_EQ(player.received, "1222000\r");
}

TEST_F(SenderFormTest, ALostConnectionStaysLostUntilPlayerPortIsWrittenAgain)
{
    PlayerServer player(m_loop);
    ASSERT_TRUE(connect(player.port()));
    ASSERT_TRUE(run_until([&] { return player.connects == 1; }));
    player.server.close(); // drops the client
    player.server.open(player.port());
    ASSERT_TRUE(run_until([&] { return m_form->ClientSocket.state() == net::ClientState::inactive; }));
    m_form->SendEvent("122", "1000");
    m_loop.run_until([] { return false; }, 100);
    EXPECT_EQ(player.connects, 1) << "no reconnection of its own";

    ASSERT_TRUE(connect(player.port()));
    m_form->SendEvent("122", "2000");
    ASSERT_TRUE(run_until([&] { return !player.received.empty(); }));
    EXPECT_EQ(player.received, "1222000\r");
}

TEST_F(SenderFormTest, WritingPlayerPortMovesTheOneConnectionToTheNewPort)
{
    PlayerServer first(m_loop);
    PlayerServer second(m_loop);
    ASSERT_TRUE(connect(first.port()));
    ASSERT_TRUE(run_until([&] { return first.connects == 1; }));

    ASSERT_TRUE(connect(second.port()));
    ASSERT_TRUE(run_until([&] { return first.disconnects == 1 && second.connects == 1; }));
    m_form->SendEvent("124", "2");
    ASSERT_TRUE(run_until([&] { return !second.received.empty(); }));
    EXPECT_EQ(second.received, "1242\r");
    EXPECT_EQ(first.received, "");
}

TEST_F(SenderFormTest, WritingPlayerPortWhileConnectingAbandonsTheFirstAttempt)
{
    PlayerServer first(m_loop);
    PlayerServer second(m_loop);
    m_form->SetPlayerPort(first.port());
    ASSERT_TRUE(connect(second.port()));
    ASSERT_TRUE(run_until([&] { return second.connects == 1; }));
    m_loop.run_until([] { return false; }, 100);
    EXPECT_EQ(first.connects, 0);
    EXPECT_EQ(m_form->PlayerPort(), second.port());
}

TEST_F(SenderFormTest, TheEndsOfTheTcpRangeAreAccepted)
{
    for (int port : { 65535, 1 }) {
        m_form->SetPlayerPort(port);
        EXPECT_EQ(m_form->PlayerPort(), port);
        EXPECT_EQ(m_form->ClientSocket.port(), port);
    }
}

TEST_F(SenderFormTest, APortOutsideTheTcpRangeIsRefusedAndChangesNothing)
{
    for (int port : { 0, -1, 65536 }) {
        try {
            m_form->SetPlayerPort(port);
            ADD_FAILURE() << "port " << port << " was taken";
        } catch (const base::Error& error) {
            EXPECT_THAT(error.utf8(), HasSubstr("PlayerPort must be a TCP port from 1 to 65535")) << port;
        }
        EXPECT_EQ(m_form->PlayerPort(), 150);
        EXPECT_EQ(m_form->ClientSocket.state(), net::ClientState::inactive);
    }
}
