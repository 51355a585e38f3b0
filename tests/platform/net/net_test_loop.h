#pragma once

// What every socket test stands on: a loop on a manual clock, driven with run_until, so that a
// test that waits in vain fails after a short real time instead of hanging.

#include "platform/loop/loop.h"
#include "platform/net/tcp_server.h"

#include <gtest/gtest.h>

#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A blocking socket connected to 127.0.0.1:port, whose reads give up after 3 s; -1 when the
// connection is refused.
inline int connect_to_loopback(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval limit { 3, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class NetTest : public ::testing::Test {
protected:
    bool run_until(const std::function<bool()>& done) { return m_loop.run_until(done, 3000); }

    // A port nothing listens on right now.
    int unused_port()
    {
        tuvi::net::TcpServer probe(m_loop);
        probe.open(0);
        return probe.port();
    }

    tuvi::loop::ManualClock m_clock;
    tuvi::loop::Loop m_loop { m_clock };
};
