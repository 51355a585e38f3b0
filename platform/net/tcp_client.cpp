#include "platform/net/tcp_client.h"

#include "platform/base/format.h"
#include "platform/net/connection.h"
#include "platform/net/loopback_address.h"
#include "platform/net/socket_io.h"
#include "platform/net/watched_fd.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace tuvi::net {

TcpClient::TcpClient(loop::Loop& loop)
    : m_loop(loop)
{
}

TcpClient::~TcpClient() = default;

void TcpClient::open()
{
    close();
    m_state = ClientState::connecting;
    // The work starts on the loop, so that even an immediate failure is reported from there and
    // not from inside open().
    m_loop.post([this, alive = m_liveness.flag(), attempt = m_attempt, host = m_host, port = m_port] {
        if (*alive && attempt == m_attempt)
            start_connecting(host, port);
    });
}

void TcpClient::close()
{
    ++m_attempt;
    m_connection.reset();
    m_connecting.reset();
    m_addresses.clear();
    m_state = ClientState::inactive;
}

void TcpClient::send(std::string_view bytes)
{
    if (m_state == ClientState::active)
        m_connection->send(bytes);
}

void TcpClient::start_connecting(const std::string& host, int port)
{
    m_peer = base::format("%s port %d", host.c_str(), port);
    std::string error;
    m_addresses = loopback_addresses(host, port, error);
    if (m_addresses.empty())
        return fail(error);
    m_next_address = 0;
    try_next_address();
}

void TcpClient::try_next_address()
{
    while (m_next_address < m_addresses.size()) {
        const SocketAddress& address = m_addresses[m_next_address++];
        int fd = ::socket(address.family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            m_last_error = error_text(errno);
            continue;
        }
        // Even a connect that succeeds at once is taken up when the socket turns writable, so
        // on_connect always comes from the loop.
        if (::connect(fd, address.get(), address.size) == 0 || errno == EINPROGRESS) {
            m_connecting = std::make_unique<WatchedFd>(m_loop, fd, loop::Loop::writable,
                [this](unsigned) { connect_finished(); });
            return;
        }
        m_last_error = error_text(errno);
        ::close(fd);
    }
    fail(base::format("Cannot connect to %s: %s", m_peer.c_str(), m_last_error.c_str()));
}

void TcpClient::connect_finished()
{
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(m_connecting->fd(), SOL_SOCKET, SO_ERROR, &error, &size) < 0)
        error = errno;
    if (error == 0)
        return connected(m_connecting->release());
    m_last_error = error_text(error);
    m_connecting.reset();
    try_next_address();
}

void TcpClient::connected(int fd)
{
    m_connecting.reset();
    m_addresses.clear();
    m_connection = std::make_unique<Connection>(m_loop, fd);
    m_connection->on_read = [this](std::string bytes) { m_liveness.call(on_read, std::move(bytes)); };
    m_connection->on_end = [this](const std::string& error) { ended(error); };
    m_state = ClientState::active;
    m_liveness.call(on_connect);
}

void TcpClient::fail(const std::string& message)
{
    m_connecting.reset();
    m_addresses.clear();
    m_state = ClientState::inactive;
    m_liveness.call(on_error, message);
}

void TcpClient::ended(const std::string& error)
{
    m_connection.reset();
    m_state = ClientState::inactive;
    if (!error.empty()) {
        std::string message = base::format("The connection to %s failed: %s", m_peer.c_str(), error.c_str());
        if (!m_liveness.call(on_error, message))
            return;
    }
    m_liveness.call(on_disconnect);
}

}
