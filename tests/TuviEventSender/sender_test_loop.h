#pragma once

// What the event-sender tests stand on: a loop on a manual clock (timers move only when the test
// advances the clock; sockets are polled in real time, so a wait in vain fails after a short
// while instead of hanging), and a loopback server that plays the player control's event server.

#include "platform/loop/loop.h"
#include "platform/net/tcp_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tuvi::test {

// Listens on a free loopback port and keeps what its clients sent and how many came and went.
struct PlayerServer {
    net::TcpServer server;
    std::string received;
    int connects { 0 };
    int disconnects { 0 };

    explicit PlayerServer(loop::Loop& loop)
        : server(loop)
    {
        server.on_client_connect = [this](net::ClientId) { ++connects; };
        server.on_client_disconnect = [this](net::ClientId) { ++disconnects; };
        server.on_client_read = [this](net::ClientId, std::string bytes) { received += bytes; };
        server.open(0);
    }

    int port() const { return server.port(); }
};

class SenderTest : public ::testing::Test {
protected:
    bool run_until(const std::function<bool()>& done) { return m_loop.run_until(done, 3000); }

    // A port nothing listens on right now.
    int unused_port()
    {
        net::TcpServer probe(m_loop);
        probe.open(0);
        return probe.port();
    }

    loop::ManualClock m_clock;
    loop::Loop m_loop { m_clock };
};

}
