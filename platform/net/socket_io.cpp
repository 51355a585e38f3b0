#include "platform/net/socket_io.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <system_error>

namespace tuvi::net {

std::string error_text(int error_number)
{
    return std::generic_category().message(error_number);
}

Received read_available(int fd, size_t limit)
{
    Received received;
    char buffer[64 * 1024];
    while (received.bytes.size() < limit) {
        size_t room = std::min(sizeof buffer, limit - received.bytes.size());
        ssize_t got = ::recv(fd, buffer, room, 0);
        if (got > 0) {
            received.bytes.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        received.ended = true;
        if (got < 0)
            received.error = error_text(errno);
        break;
    }
    return received;
}

}
