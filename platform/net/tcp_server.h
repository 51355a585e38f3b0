#pragma once

// An event-driven TCP server on the loop, listening on 127.0.0.1 only: nothing outside this
// machine can reach it. The player control's event server stands on it. Clients, their bytes and
// their going away are reported through the on_... members, only while the loop runs and never
// from inside a call to the server. A notification may close or destroy the server. Loop thread
// only.
//
// Only programs of this process's user are served: any local user can reach 127.0.0.1, so each
// new connection's peer is looked up (peer_owner.h) and one of another user, or whose owner cannot
// be told, is closed at once and reported through on_client_refused, never on_client_connect.
//
// When the process has no descriptor left for a new connection, the server stops accepting for
// k_accept_pause_ms instead of being woken again and again by the waiting client, then tries again:
// clients wait in the backlog meanwhile and are taken once descriptors are free.

#include "platform/loop/loop.h"
#include "platform/net/liveness.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <optional>
#include <sys/types.h>

namespace tuvi::net {

class Connection;
class WatchedFd;

// Names one client connection of a server; ids are not reused while the server lives.
using ClientId = int;

class TcpServer {
public:
    static constexpr int64_t k_accept_pause_ms = 100;

    explicit TcpServer(loop::Loop& loop = loop::Loop::current());
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Listens on 127.0.0.1 at port (0: a free port the system picks), closing what was open
    // before. A port that another socket listens on fails, even though the address may be reused
    // right after a previous server on it has gone. Throws tuvi::base::Error naming the port and
    // the reason; trying another port is the caller's business.
    void open(int port);
    // Stops listening and drops every client, without notifications.
    void close();
    bool is_open() const { return m_listener != nullptr; }
    // The port listened on; 0 while closed.
    int port() const { return m_port; }

    // Writes all the bytes to the client (what its socket does not take now goes later). An
    // unknown client, or one whose connection broke, is ignored.
    void send(ClientId client, std::string_view bytes);
    // Closes the client's connection, without on_client_disconnect.
    void disconnect(ClientId client);
    size_t client_count() const { return m_clients.size(); }

    // Who owns the peer of a new connection's socket: loopback_peer_owner unless a test puts in
    // another.
    std::function<std::optional<uid_t>(int fd)> peer_owner;

    std::function<void(ClientId client)> on_client_connect;
    // A connection of another user (or of no owner to be found) was closed before it was served;
    // `reason` says who it was, as a sentence.
    std::function<void(const std::string& reason)> on_client_refused;
    // Every byte that has arrived from the client so far (up to 16 MiB at once; the rest follows
    // in the next call).
    std::function<void(ClientId client, std::string bytes)> on_client_read;
    // The client closed its connection, or it failed.
    std::function<void(ClientId client)> on_client_disconnect;

private:
    void accept_all();
    // Stops watching the listener until the pause is over.
    void pause_accepting();
    // Returns false when a notification destroyed or closed the server.
    bool add_client(int fd);
    // Closes the connection of a peer that is not of this user and reports it; returns false when
    // the notification destroyed or closed the server.
    bool refuse_foreign(int fd, std::optional<uid_t> owner);
    void client_ended(ClientId client);

    loop::Loop& m_loop;
    std::unique_ptr<WatchedFd> m_listener;
    loop::TimerCore m_accept_pause { m_loop };
    int m_port { 0 };
    ClientId m_last_client { 0 };
    std::map<ClientId, std::unique_ptr<Connection>> m_clients;
    Liveness m_liveness;
};

}
