#include "platform/net/tcp_server.h"

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/net/connection.h"
#include "platform/net/peer_owner.h"
#include "platform/net/socket_io.h"
#include "platform/net/watched_fd.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tuvi::net {

namespace {

[[noreturn]] void fail_to_listen(int port, const std::string& reason)
{
    throw base::Error(base::format("Cannot listen on 127.0.0.1 port %d: %s", port, reason.c_str()));
}

// A bound, listening, non-blocking socket on 127.0.0.1; throws when there is none to be had.
int listening_socket(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail_to_listen(port, error_text(errno));
    // Lets a restarted process take its port back from connections still in TIME_WAIT; a port
    // with a live listener still fails to bind.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0
        || ::listen(fd, SOMAXCONN) < 0) {
        int error = errno;
        ::close(fd);
        fail_to_listen(port, error_text(error));
    }
    return fd;
}

int bound_port(int fd)
{
    sockaddr_in address {};
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

}

TcpServer::TcpServer(loop::Loop& loop)
    : peer_owner(loopback_peer_owner)
    , m_loop(loop)
{
    m_accept_pause.set_interval_ms(k_accept_pause_ms);
    m_accept_pause.on_tick = [this] {
        m_accept_pause.set_enabled(false);
        if (m_listener)
            m_listener->set_events(loop::Loop::readable);
    };
}

TcpServer::~TcpServer()
{
    close();
}

void TcpServer::open(int port)
{
    close();
    if (port < 0 || port > 65535)
        fail_to_listen(port, "not a TCP port; use 0 to 65535");
    int fd = listening_socket(port);
    m_listener = std::make_unique<WatchedFd>(m_loop, fd, loop::Loop::readable,
        [this](unsigned) { accept_all(); });
    m_port = bound_port(fd);
}

void TcpServer::close()
{
    m_accept_pause.set_enabled(false);
    m_clients.clear();
    m_listener.reset();
    m_port = 0;
}

void TcpServer::send(ClientId client, std::string_view bytes)
{
    if (auto it = m_clients.find(client); it != m_clients.end())
        it->second->send(bytes);
}

void TcpServer::disconnect(ClientId client)
{
    m_clients.erase(client);
}

void TcpServer::accept_all()
{
    while (m_listener) {
        int fd = ::accept4(m_listener->fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            std::optional<uid_t> owner = peer_owner ? peer_owner(fd) : std::nullopt;
            bool alive = owner == ::getuid() ? add_client(fd) : refuse_foreign(fd, owner);
            if (!alive)
                return;
            continue;
        }
        // A client that gave up while waiting in the backlog is no reason to stop.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        // Out of descriptors or memory: the waiting client keeps the listener readable, so
        // watching on would wake the loop at once, again and again.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            pause_accepting();
        return;
    }
}

void TcpServer::pause_accepting()
{
    m_listener->set_events(0);
    m_accept_pause.set_enabled(true);
}

bool TcpServer::refuse_foreign(int fd, std::optional<uid_t> owner)
{
    ::close(fd);
    std::string reason = owner
        ? base::format("a program of user %u connected to port %d; only user %u's programs are served", unsigned(*owner),
              m_port, unsigned(::getuid()))
        : base::format("a connection to port %d came from a socket whose owner the kernel does not list", m_port);
    return m_liveness.call(on_client_refused, reason) && m_listener;
}

bool TcpServer::add_client(int fd)
{
    ClientId client = ++m_last_client;
    auto connection = std::make_unique<Connection>(m_loop, fd);
    connection->on_read = [this, client](std::string bytes) {
        m_liveness.call(on_client_read, client, std::move(bytes));
    };
    connection->on_end = [this, client](const std::string&) { client_ended(client); };
    m_clients.emplace(client, std::move(connection));
    return m_liveness.call(on_client_connect, client) && m_listener;
}

void TcpServer::client_ended(ClientId client)
{
    m_clients.erase(client);
    m_liveness.call(on_client_disconnect, client);
}

}
