#pragma once

// Who is on the other end of a loopback TCP connection. Any local user can reach a port on
// 127.0.0.1, so a server that takes orders from its own user's programs only must ask. The kernel's
// socket tables (/proc/net/tcp, and /proc/net/tcp6 for IPv6 sockets speaking to an IPv4 address)
// list every socket with its owner's uid; the peer's socket is the one whose local end is our
// connection's remote end and whose remote end is our local end. Any thread.

#include <optional>
#include <string_view>
#include <sys/types.h>

namespace tuvi::net {

// The uid owning the socket at the other end of the connected TCP socket `fd`; nothing when the
// peer is not on this machine's IPv4 loopback or its socket is not listed (it closed meanwhile).
std::optional<uid_t> loopback_peer_owner(int fd);

// The uid that the table's text (the format of /proc/net/tcp or /proc/net/tcp6) gives the socket
// whose local end is `local` and remote end is `remote`, both IPv4 in network byte order with
// ports in host order; exposed for tests of the parsing.
std::optional<uid_t> owner_in_socket_table(std::string_view table, uint32_t local_address, int local_port,
                                           uint32_t remote_address, int remote_port);

}
