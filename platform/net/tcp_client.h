#pragma once

// An event-driven TCP client on the loop, for connections to this machine only. The event-sender
// control stands on it. open() starts an asynchronous connect: the host name is resolved and each
// of its loopback addresses is tried in turn until one connects, so "localhost" reaches a server
// that listens on 127.0.0.1 only even where ::1 comes first. Everything that happens on the
// connection arrives through the on_... members, only while the loop runs and never from inside a
// call to the client; nothing is thrown into the loop. A notification may close or destroy the
// client. Loop thread only.

#include "platform/loop/loop.h"
#include "platform/net/liveness.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tuvi::net {

class Connection;
class WatchedFd;
struct SocketAddress;

enum class ClientState {
    inactive,   // no connection, none being made
    connecting, // open() was called; the connection is not established yet
    active,     // connected: send() writes
};

class TcpClient {
public:
    explicit TcpClient(loop::Loop& loop = loop::Loop::current());
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Where open() connects; a connection already made or being made keeps its own.
    void set_host(std::string host) { m_host = std::move(host); }
    const std::string& host() const { return m_host; }
    void set_port(int port) { m_port = port; }
    int port() const { return m_port; }

    ClientState state() const { return m_state; }

    // Closes any connection made or being made, then starts connecting: the state is
    // `connecting` until on_connect (active) or on_error (inactive, when no address connected or
    // the host has no loopback address).
    void open();
    // Drops the connection, or the attempt, at once and without notifications.
    void close();

    // While active, writes all the bytes (what the socket does not take now goes later). In any
    // other state the bytes are dropped: nothing is queued for a connection still to come.
    void send(std::string_view bytes);

    std::function<void()> on_connect;
    // An active connection ended: the server closed it, or it failed (then on_error came first).
    std::function<void()> on_disconnect;
    std::function<void(std::string message)> on_error;
    // Every byte that has arrived so far (up to 16 MiB at once; the rest follows in the next call).
    std::function<void(std::string bytes)> on_read;

private:
    void start_connecting(const std::string& host, int port);
    void try_next_address();
    void connect_finished();
    void connected(int fd);
    void fail(const std::string& message);
    void ended(const std::string& error);

    loop::Loop& m_loop;
    std::string m_host { "localhost" };
    int m_port { 0 };
    ClientState m_state { ClientState::inactive };
    // Counts open() and close() calls, so that a connect posted by an earlier open() is dropped.
    unsigned m_attempt { 0 };
    std::string m_peer;                     // "host port N" of the attempt or connection
    std::vector<SocketAddress> m_addresses; // of the attempt under way ...
    size_t m_next_address { 0 };            // ... and the one to try after the current one
    std::string m_last_error;               // why the last address tried did not connect
    std::unique_ptr<WatchedFd> m_connecting;
    std::unique_ptr<Connection> m_connection;
    Liveness m_liveness;
};

}
