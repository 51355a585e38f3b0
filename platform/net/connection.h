#pragma once

// One established TCP connection on the loop, for the server (one per client) and the client.
// It hands over everything that has arrived at each readiness, writes all that is sent (what the
// socket does not take now waits for it to become writable) and reports the end of the connection
// once. Loop thread only.

#include "platform/loop/loop.h"
#include "platform/net/liveness.h"
#include "platform/net/watched_fd.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tuvi::net {

class Connection {
public:
    // Takes over fd, a connected non-blocking stream socket.
    Connection(loop::Loop& loop, int fd);

    // Never fails here: a broken connection drops the bytes, and its end is reported by on_end.
    void send(std::string_view bytes);

    // The bytes that arrived since the last call; may destroy the connection.
    std::function<void(std::string bytes)> on_read;
    // The connection is over and its socket closed; `error` is empty when the peer closed it in
    // order. The last call the connection makes; the owner may destroy it inside.
    std::function<void(const std::string& error)> on_end;

    // At most this much is handed over in one on_read, so a peer that keeps sending cannot hold
    // the loop; what is left comes with the next readiness.
    static constexpr size_t k_read_limit = 16 * 1024 * 1024;

private:
    void ready(unsigned events);
    void read();
    void flush();
    // Writes as much of bytes as the socket takes now; returns how much that was.
    size_t write_some(std::string_view bytes);

    WatchedFd m_socket;
    std::string m_unsent;         // bytes sent but not yet taken by the socket ...
    size_t m_unsent_offset { 0 }; // ... of which this many have gone since
    bool m_broken { false };      // a write failed; the read side reports the end
    Liveness m_liveness;
};

}
