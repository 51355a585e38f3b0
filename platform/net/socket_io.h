#pragma once

// Reading from non-blocking sockets and naming socket errors, for the server and the client.

#include <cstddef>
#include <string>

namespace tuvi::net {

// The system's text for an errno value, e.g. "Connection refused".
std::string error_text(int error_number);

struct Received {
    std::string bytes;
    bool ended { false }; // the peer closed the connection, or it failed
    std::string error;    // why it failed; empty when the peer closed it in order
};

// Reads what has arrived on fd until the socket has no more (EAGAIN), the peer closed or an error
// ended the connection, or limit bytes were read.
Received read_available(int fd, size_t limit);

}
