#pragma once

// Turns a host name and port into the loopback addresses a client may connect to, in the order
// getaddrinfo gives them (IPv4 and IPv6). Addresses of other machines are left out: the sockets of
// this system talk only to this machine. Resolving blocks, which for the names of this machine
// means reading /etc/hosts.

#include <string>
#include <sys/socket.h>
#include <vector>

namespace tuvi::net {

// One address to connect() to, IPv4 or IPv6.
struct SocketAddress {
    sockaddr_storage storage {};
    socklen_t size { 0 };

    int family() const { return storage.ss_family; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

// The host's loopback addresses. When there is none, the list is empty and `error` says why, as a
// sentence a user can act on.
std::vector<SocketAddress> loopback_addresses(const std::string& host, int port, std::string& error);

}
