#include "platform/net/connection.h"

#include "platform/net/socket_io.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace tuvi::net {

Connection::Connection(loop::Loop& loop, int fd)
    : m_socket(loop, fd, loop::Loop::readable, [this](unsigned events) { ready(events); })
{
}

void Connection::send(std::string_view bytes)
{
    if (m_broken || m_socket.fd() < 0)
        return;
    // Bytes already waiting go first.
    if (m_unsent.empty())
        bytes.remove_prefix(write_some(bytes));
    if (bytes.empty() || m_broken)
        return;
    m_unsent.append(bytes);
    m_socket.set_events(loop::Loop::readable | loop::Loop::writable);
}

void Connection::ready(unsigned events)
{
    if (events & loop::Loop::writable)
        flush();
    if (events & loop::Loop::readable)
        read();
}

void Connection::read()
{
    Received received = read_available(m_socket.fd(), k_read_limit);
    if (!received.bytes.empty() && !m_liveness.call(on_read, std::move(received.bytes)))
        return;
    if (!received.ended)
        return;
    ::close(m_socket.release());
    m_liveness.call(on_end, received.error);
}

void Connection::flush()
{
    std::string_view waiting(m_unsent);
    m_unsent_offset += write_some(waiting.substr(m_unsent_offset));
    if (m_unsent_offset < m_unsent.size() && !m_broken)
        return;
    m_unsent.clear();
    m_unsent_offset = 0;
    m_socket.set_events(loop::Loop::readable);
}

size_t Connection::write_some(std::string_view bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        // MSG_NOSIGNAL: a peer that has gone away must not kill the process with SIGPIPE.
        ssize_t sent = ::send(m_socket.fd(), bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (sent >= 0) {
            written += static_cast<size_t>(sent);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            m_broken = true;
            m_socket.set_events(loop::Loop::readable);
        }
        break;
    }
    return written;
}

}
