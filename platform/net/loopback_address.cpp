#include "platform/net/loopback_address.h"

#include "platform/base/format.h"

#include <cstring>
#include <netdb.h>
#include <netinet/in.h>

namespace tuvi::net {

namespace {

bool is_loopback(const sockaddr* address)
{
    if (address->sa_family == AF_INET) {
        auto ipv4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(ipv4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& ipv6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&ipv6))
            return true;
        // An IPv4 address written the IPv6 way: ::ffff:127.x.y.z
        return IN6_IS_ADDR_V4MAPPED(&ipv6) && ipv6.s6_addr[12] == 127;
    }
    return false;
}

}

std::vector<SocketAddress> loopback_addresses(const std::string& host, int port, std::string& error)
{
    std::vector<SocketAddress> addresses;
    if (port < 1 || port > 65535) {
        error = base::format("Cannot connect to %s port %d: not a TCP port; use 1 to 65535", host.c_str(),
            port);
        return addresses;
    }
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (status != 0) {
        error = base::format("Cannot find the address of %s: %s", host.c_str(), ::gai_strerror(status));
        return addresses;
    }
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (!is_loopback(entry->ai_addr) || entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        SocketAddress address;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.size = entry->ai_addrlen;
        addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    if (addresses.empty())
        error = base::format("Cannot connect to %s: only addresses of this machine (loopback) are allowed",
            host.c_str());
    return addresses;
}

}
