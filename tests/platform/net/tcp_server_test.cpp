#include "platform/net/tcp_server.h"

#include "net_test_loop.h"
#include "platform/base/error.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tuvi::net;

namespace {

// A plain blocking client socket, to see the server from outside. Reads give up after 3 s.
class RawClient {
public:
    explicit RawClient(int port)
        : m_fd(connect_to_loopback(port))
        , m_connected(m_fd >= 0)
    {
    }
    ~RawClient() { close(); }

    bool connected() const { return m_connected; }
    void write(const std::string& bytes)
    {
        ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // Reads until `size` bytes came or the connection ended; "" on a clean end.
    std::string read(size_t size)
    {
        std::string bytes;
        char buffer[4096];
        while (bytes.size() < size) {
            ssize_t got = ::recv(m_fd, buffer, std::min(sizeof buffer, size - bytes.size()), 0);
            if (got <= 0)
                break;
            bytes.append(buffer, size_t(got));
        }
        return bytes;
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd { -1 };
    bool m_connected { false };
};

// Everything the server reported, client by client.
struct ServerLog {
    std::vector<ClientId> connected;
    std::map<ClientId, std::string> received;
    std::vector<ClientId> disconnected;

    void attach(TcpServer& server)
    {
        server.on_client_connect = [this](ClientId client) { connected.push_back(client); };
        server.on_client_read = [this](ClientId client, std::string bytes) { received[client] += bytes; };
        server.on_client_disconnect = [this](ClientId client) { disconnected.push_back(client); };
    }
};

// The local address the kernel shows for a listening TCP socket on `port`, as /proc/net/tcp
// writes it ("0100007F" is 127.0.0.1); "" when nothing listens there.
std::string listening_address(int port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == wanted)
            return local.substr(0, local.size() - 5);
    }
    return "";
}

}

using TcpServerTest = NetTest;

TEST_F(TcpServerTest, OpensOnLoopbackOnlyAndClosesAgain)
{
    TcpServer server(m_loop);
    EXPECT_FALSE(server.is_open());
    server.open(0);
    ASSERT_TRUE(server.is_open());
    int port = server.port();
    EXPECT_GT(port, 0);
    EXPECT_EQ(listening_address(port), "0100007F");

    server.close();
    EXPECT_FALSE(server.is_open());
    EXPECT_EQ(server.port(), 0);
    EXPECT_EQ(listening_address(port), "");
    EXPECT_FALSE(RawClient(port).connected());
}

TEST_F(TcpServerTest, TakenPortFailsWithItsNumberAndTheNextFreeOneOpens)
{
    TcpServer first(m_loop);
    first.open(0);
    int taken = first.port();

    TcpServer second(m_loop);
    try {
        second.open(taken);
        FAIL() << "opened a port another server listens on";
    } catch (const tuvi::base::Error& error) {
        EXPECT_NE(error.utf8().find("port " + std::to_string(taken)), std::string::npos) << error.what();
        EXPECT_NE(error.utf8().find("in use"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(second.is_open());

    // The caller's search upward, as the player control does it.
    for (int port = taken + 1; port <= taken + 100 && !second.is_open(); ++port) {
        try {
            second.open(port);
        } catch (const tuvi::base::Error&) {
        }
    }
    ASSERT_TRUE(second.is_open());
    EXPECT_GT(second.port(), taken);
    EXPECT_TRUE(first.is_open());
}

TEST_F(TcpServerTest, PortsOutsideTheTcpRangeFail)
{
    TcpServer server(m_loop);
    for (int port : { -1, 65536 }) {
        EXPECT_THROW(server.open(port), tuvi::base::Error) << port;
        EXPECT_FALSE(server.is_open());
    }
}

TEST_F(TcpServerTest, RestartedServerGetsItsPortBackDespiteClosedConnections)
{
    auto server = std::make_unique<TcpServer>(m_loop);
    ServerLog log;
    log.attach(*server);
    server->open(0);
    int port = server->port();
    RawClient client(port);
    ASSERT_TRUE(run_until([&] { return log.connected.size() == 1; }));
    // The server closes first, so its side of the connection lingers in TIME_WAIT.
    server->disconnect(log.connected[0]);
    EXPECT_EQ(client.read(1), "");
    server.reset();

    TcpServer restarted(m_loop);
    EXPECT_NO_THROW(restarted.open(port));
}

TEST_F(TcpServerTest, ClientConnectsSendsAndLeaves)
{
    TcpServer server(m_loop);
    ServerLog log;
    log.attach(server);
    server.open(0);

    RawClient client(server.port());
    ASSERT_TRUE(run_until([&] { return log.connected.size() == 1; }));
    ClientId id = log.connected[0];
    EXPECT_EQ(server.client_count(), 1u);

    client.write("1222000\r");
    client.write("1242\r");
    ASSERT_TRUE(run_until([&] { return log.received[id].size() == 13; }));
    EXPECT_EQ(log.received[id], "1222000\r1242\r");

    server.send(id, "init();");
    EXPECT_EQ(client.read(7), "init();");

    client.close();
    ASSERT_TRUE(run_until([&] { return !log.disconnected.empty(); }));
    EXPECT_EQ(log.disconnected, (std::vector<ClientId> { id }));
    EXPECT_EQ(server.client_count(), 0u);
}

TEST_F(TcpServerTest, ServerSideDisconnectClosesTheClientQuietly)
{
    TcpServer server(m_loop);
    ServerLog log;
    log.attach(server);
    server.open(0);
    RawClient client(server.port());
    ASSERT_TRUE(run_until([&] { return log.connected.size() == 1; }));

    server.disconnect(log.connected[0]);
    EXPECT_EQ(server.client_count(), 0u);
    EXPECT_EQ(client.read(1), "");
    server.send(log.connected[0], "gone"); // an unknown client is ignored
    m_loop.run_once();
    EXPECT_TRUE(log.disconnected.empty());
}

TEST_F(TcpServerTest, NotificationMayDestroyOrCloseTheServer)
{
    using Server = std::unique_ptr<TcpServer>;
    struct Case {
        const char* where;
        std::function<void(Server&)> wire;
        std::function<bool(const Server&)> done;
    };
    auto gone = [](const Server& s) { return !s; };
    const Case cases[] = {
        { "destroy on connect", [](Server& s) { s->on_client_connect = [&s](ClientId) { s.reset(); }; },
            gone },
        { "close on connect", [](Server& s) { s->on_client_connect = [&s](ClientId) { s->close(); }; },
            [](const Server& s) { return !s->is_open(); } },
        { "destroy on read",
            [](Server& s) { s->on_client_read = [&s](ClientId, std::string) { s.reset(); }; },
            gone },
        { "disconnect on read",
            [](Server& s) { s->on_client_read = [&s](ClientId c, std::string) { s->disconnect(c); }; },
            [](const Server& s) { return s->client_count() == 1; } },
    };
    for (const Case& c : cases) {
        Server server = std::make_unique<TcpServer>(m_loop);
        c.wire(server);
        server->open(0);
        RawClient first(server->port());
        RawClient second(server->port());
        first.write("1242\r");
        ASSERT_TRUE(run_until([&] { return c.done(server); })) << c.where;
        // Whatever was still pending for the server must come to nothing.
        for (int round = 0; round < 3; ++round)
            m_loop.run_once();
        EXPECT_EQ(first.read(1), "") << c.where;
    }
}

TEST_F(TcpServerTest, DestroyingTheServerClosesItsClients)
{
    auto server = std::make_unique<TcpServer>(m_loop);
    ServerLog log;
    log.attach(*server);
    server->open(0);
    RawClient client(server->port());
    ASSERT_TRUE(run_until([&] { return log.connected.size() == 1; }));

    server.reset();
    EXPECT_EQ(client.read(1), "");
}

TEST_F(TcpServerTest, AFullDescriptorTablePausesAcceptingInsteadOfSpinningThenAcceptsAgain)
{
    TcpServer server(m_loop);
    ServerLog log;
    log.attach(server);
    server.open(0);
    // A first client and a timer go through while descriptors are still to be had: the sanitizers
    // check each virtual call the first time they meet it, through a pipe of their own.
    RawClient first(server.port());
    ASSERT_TRUE(run_until([&] { return log.connected.size() == 1; }));
    tuvi::loop::TimerCore warm_up(m_loop);
    warm_up.set_enabled(true);
    warm_up.set_enabled(false);
    RawClient waiting(server.port());
    ASSERT_TRUE(waiting.connected());

    // No descriptor left: the limit goes down to the lowest free number, and the holes below it
    // are filled.
    rlimit saved {};
    getrlimit(RLIMIT_NOFILE, &saved);
    int lowest_free = ::dup(0);
    ::close(lowest_free);
    rlimit full { rlim_t(lowest_free), saved.rlim_max };
    setrlimit(RLIMIT_NOFILE, &full);
    std::vector<int> fillers;
    for (int fd; (fd = ::dup(0)) >= 0;)
        fillers.push_back(fd);

    bool woken = m_loop.run_once(0);
    bool woken_again = m_loop.run_once(0) || m_loop.run_once(0);

    setrlimit(RLIMIT_NOFILE, &saved);
    for (int fd : fillers)
        ::close(fd);
    EXPECT_TRUE(woken) << "the waiting client wakes the server once";
    EXPECT_FALSE(woken_again) << "and no more while accepting pauses";
    EXPECT_EQ(log.connected.size(), 1u);

    m_clock.advance(TcpServer::k_accept_pause_ms);
    EXPECT_TRUE(run_until([&] { return log.connected.size() == 2; }));
    waiting.write("after");
    EXPECT_TRUE(run_until([&] { return log.received[log.connected[1]] == "after"; }));
}
