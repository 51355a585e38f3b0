#pragma once

// What every socket test stands on: a loop on a manual clock, driven with run_until, so that a
// test that waits in vain fails after a short real time instead of hanging.

#include "platform/loop/loop.h"
#include "platform/net/tcp_server.h"

#include <gtest/gtest.h>

#include <functional>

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
