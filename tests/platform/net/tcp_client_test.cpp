#include "platform/net/tcp_client.h"

#include "net_test_loop.h"
#include "platform/net/tcp_server.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tuvi::net;

namespace {

// Everything a client reported, in order, as words: "connect", "read:<bytes>", "error",
// "disconnect". Error messages are kept apart.
struct ClientLog {
    std::vector<std::string> events;
    std::string received;
    std::vector<std::string> errors;

    void attach(TcpClient& client)
    {
        client.on_connect = [this] { events.push_back("connect"); };
        client.on_disconnect = [this] { events.push_back("disconnect"); };
        client.on_error = [this](std::string message) {
            events.push_back("error");
            errors.push_back(message);
        };
        client.on_read = [this](std::string bytes) { received += bytes; };
    }
};

// A server that keeps what each client sent, and the ids of those that came and went.
struct Server {
    TcpServer server;
    std::vector<ClientId> connected;
    std::vector<ClientId> disconnected;
    std::map<ClientId, std::string> received;

    explicit Server(tuvi::loop::Loop& loop)
        : server(loop)
    {
        server.on_client_connect = [this](ClientId client) { connected.push_back(client); };
        server.on_client_disconnect = [this](ClientId client) { disconnected.push_back(client); };
        server.on_client_read = [this](ClientId client, std::string bytes) { received[client] += bytes; };
        server.open(0);
    }
};

std::string pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char('0' + i % 37);
    return bytes;
}

}

class TcpClientTest : public NetTest {
protected:
    // A client aimed at `port` on localhost.
    std::unique_ptr<TcpClient> make_client(int port)
    {
        auto client = std::make_unique<TcpClient>(m_loop);
        client->set_port(port);
        return client;
    }
    bool connect(TcpClient& client)
    {
        client.open();
        return run_until([&] { return client.state() != ClientState::connecting; })
            && client.state() == ClientState::active;
    }
};

TEST_F(TcpClientTest, StartsInactiveAimedAtLocalhost)
{
    TcpClient client(m_loop);
    EXPECT_EQ(client.state(), ClientState::inactive);
    EXPECT_EQ(client.host(), "localhost");
    client.set_host("127.0.0.1");
    client.set_port(150);
    EXPECT_EQ(client.host(), "127.0.0.1");
    EXPECT_EQ(client.port(), 150);
}

TEST_F(TcpClientTest, ConnectsToALoopbackOnlyServerByNameAndTalks)
{
    Server server(m_loop);
    auto client = make_client(server.server.port());
    ClientLog log;
    log.attach(*client);

    client->open();
    EXPECT_EQ(client->state(), ClientState::connecting);
    EXPECT_TRUE(log.events.empty()); // nothing is reported from inside open()
    ASSERT_TRUE(run_until([&] {
        return client->state() == ClientState::active && !server.connected.empty();
    }));
    EXPECT_EQ(log.events, (std::vector<std::string> { "connect" }));

    client->send("1225000\r");
    ClientId id = server.connected[0];
    ASSERT_TRUE(run_until([&] { return server.received[id] == "1225000\r"; }));
    server.server.send(id, "reply");
    ASSERT_TRUE(run_until([&] { return log.received == "reply"; }));
}

TEST_F(TcpClientTest, BigSendsArriveWholeInBothDirections)
{
    Server server(m_loop);
    auto client = make_client(server.server.port());
    ClientLog log;
    log.attach(*client);
    ASSERT_TRUE(connect(*client));
    ASSERT_TRUE(run_until([&] { return !server.connected.empty(); }));
    ClientId id = server.connected[0];

    // Far more than socket buffers hold: most of it waits in the sender's queue.
    const std::string up = pattern(8 << 20);
    const std::string down = pattern((8 << 20) + 7);
    client->send(up);
    server.server.send(id, down);
    ASSERT_TRUE(run_until([&] {
        return server.received[id].size() >= up.size() && log.received.size() >= down.size();
    }));
    EXPECT_TRUE(server.received[id] == up);
    EXPECT_TRUE(log.received == down);
}

TEST_F(TcpClientTest, RefusedConnectionReturnsToInactiveWithAnError)
{
    int port = unused_port();
    auto client = make_client(port);
    ClientLog log;
    log.attach(*client);

    EXPECT_FALSE(connect(*client));
    EXPECT_EQ(client->state(), ClientState::inactive);
    EXPECT_EQ(log.events, (std::vector<std::string> { "error" }));
    EXPECT_EQ(log.errors[0],
        "Cannot connect to localhost port " + std::to_string(port) + ": Connection refused");
}

TEST_F(TcpClientTest, TargetsThatCannotBeReachedFailOnTheLoop)
{
    struct Case {
        std::string host;
        int port;
        std::string error_part;
    };
    const Case cases[] = {
        { "192.0.2.1", 80, "only addresses of this machine" }, // not loopback: never tried
        { "localhost", 0, "use 1 to 65535" },
        { "localhost", 70000, "use 1 to 65535" },
    };
    for (const Case& c : cases) {
        TcpClient client(m_loop);
        ClientLog log;
        log.attach(client);
        client.set_host(c.host);
        client.set_port(c.port);

        EXPECT_FALSE(connect(client)) << c.host << " " << c.port;
        EXPECT_EQ(log.events, (std::vector<std::string> { "error" })) << c.host << " " << c.port;
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(c.error_part), std::string::npos) << log.errors[0];
    }
}

TEST_F(TcpClientTest, ServerClosingTheConnectionReturnsToInactive)
{
    Server server(m_loop);
    auto client = make_client(server.server.port());
    ClientLog log;
    log.attach(*client);
    ASSERT_TRUE(connect(*client));
    ASSERT_TRUE(run_until([&] { return !server.connected.empty(); }));

    server.server.disconnect(server.connected[0]);
    ASSERT_TRUE(run_until([&] { return client->state() == ClientState::inactive; }));
    EXPECT_EQ(log.events, (std::vector<std::string> { "connect", "disconnect" }));
}

TEST_F(TcpClientTest, ServerSeesTheClientCloseOrGo)
{
    Server server(m_loop);
    auto closing = make_client(server.server.port());
    auto destroyed = make_client(server.server.port());
    ASSERT_TRUE(connect(*closing));
    ASSERT_TRUE(connect(*destroyed));
    ASSERT_TRUE(run_until([&] { return server.connected.size() == 2; }));

    closing->close();
    EXPECT_EQ(closing->state(), ClientState::inactive);
    destroyed.reset();
    ASSERT_TRUE(run_until([&] { return server.disconnected.size() == 2; }));
    EXPECT_EQ(server.server.client_count(), 0u);
}

TEST_F(TcpClientTest, TwoClientsTalkAtOnce)
{
    Server server(m_loop);
    auto first = make_client(server.server.port());
    auto second = make_client(server.server.port());
    ClientLog first_log, second_log;
    first_log.attach(*first);
    second_log.attach(*second);
    first->open();
    second->open();
    ASSERT_TRUE(run_until([&] { return server.connected.size() == 2; }));
    ASSERT_TRUE(run_until([&] {
        return first->state() == ClientState::active && second->state() == ClientState::active;
    }));

    first->send("first");
    second->send("second");
    ASSERT_TRUE(run_until([&] { return server.received.size() == 2; }));
    auto received_size = [&](size_t i) { return server.received[server.connected[i]].size(); };
    ASSERT_TRUE(run_until([&] { return received_size(0) + received_size(1) == 11; }));
    // Each connection keeps to its own bytes; reply to each with what it sent.
    for (ClientId id : server.connected)
        server.server.send(id, "echo " + server.received[id]);
    ASSERT_TRUE(run_until([&] { return !first_log.received.empty() && !second_log.received.empty(); }));
    EXPECT_EQ(first_log.received, "echo first");
    EXPECT_EQ(second_log.received, "echo second");
}

TEST_F(TcpClientTest, SendWhileNotActiveIsDropped)
{
    Server server(m_loop);
    auto client = make_client(server.server.port());
    client->send("before open");
    client->open();
    client->send("while connecting");
    ASSERT_TRUE(run_until([&] { return client->state() == ClientState::active; }));

    client->send("1242\r");
    ASSERT_TRUE(run_until([&] { return !server.received.empty(); }));
    ASSERT_TRUE(run_until([&] { return server.received.begin()->second.size() >= 5; }));
    EXPECT_EQ(server.received.begin()->second, "1242\r");
}

TEST_F(TcpClientTest, OpenWhileActiveOrConnectingStartsAFreshConnection)
{
    Server server(m_loop);
    auto client = make_client(server.server.port());
    ClientLog log;
    log.attach(*client);
    ASSERT_TRUE(connect(*client));
    ASSERT_TRUE(run_until([&] { return server.connected.size() == 1; }));

    client->open();
    client->open(); // the attempt just started is dropped too
    ASSERT_TRUE(run_until([&] { return client->state() == ClientState::active; }));
    ASSERT_TRUE(run_until([&] { return server.connected.size() == 2 && server.disconnected.size() == 1; }));
    EXPECT_EQ(server.disconnected[0], server.connected[0]);
    EXPECT_EQ(server.server.client_count(), 1u);
    // No disconnect in between: open() closed the first connection itself.
    EXPECT_EQ(log.events, (std::vector<std::string> { "connect", "connect" }));
}

TEST_F(TcpClientTest, NotificationMayDestroyTheClient)
{
    using Client = std::unique_ptr<TcpClient>;
    Server server(m_loop);
    int live_port = server.server.port();
    int dead_port = unused_port();
    struct Case {
        const char* where;
        int port;
        std::function<void(Client&)> wire;
        std::function<void(TcpClient&)> provoke; // once active
    };
    const Case cases[] = {
        { "on_connect", live_port, [](Client& c) { c->on_connect = [&c] { c.reset(); }; }, {} },
        { "on_error", dead_port, [](Client& c) { c->on_error = [&c](std::string) { c.reset(); }; }, {} },
        { "on_read", live_port, [](Client& c) { c->on_read = [&c](std::string) { c.reset(); }; },
            [&](TcpClient&) { server.server.send(server.connected.back(), "x"); } },
        { "on_disconnect", live_port, [](Client& c) { c->on_disconnect = [&c] { c.reset(); }; },
            [&](TcpClient&) { server.server.disconnect(server.connected.back()); } },
        { "close in on_read", live_port,
            [](Client& c) { c->on_read = [&c](std::string) { c->close(); c->send("late"); }; },
            [&](TcpClient&) { server.server.send(server.connected.back(), "x"); } },
    };
    for (const Case& c : cases) {
        Client client = make_client(c.port);
        c.wire(client);
        size_t connections = server.connected.size();
        client->open();
        if (c.provoke) {
            ASSERT_TRUE(run_until([&] { return server.connected.size() > connections; })) << c.where;
            ASSERT_TRUE(run_until([&] { return client->state() == ClientState::active; })) << c.where;
            c.provoke(*client);
        }
        bool settled = run_until([&] { return !client || client->state() == ClientState::inactive; });
        EXPECT_TRUE(settled) << c.where;
        for (int round = 0; round < 3; ++round)
            m_loop.run_once();
    }
}
