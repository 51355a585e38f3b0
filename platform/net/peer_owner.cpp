#include "platform/net/peer_owner.h"

#include "platform/base/file_bytes.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tuvi::net {

namespace {

// How the tables write an IPv4 address held by an IPv6 socket (::ffff:a.b.c.d): three 32-bit words
// before the IPv4 one.
constexpr std::string_view k_mapped_prefix = "0000000000000000FFFF0000";
// The column of the owner's uid: slot, local, remote, state, queues, timer, retransmits, uid.
constexpr int k_uid_column = 7;

std::optional<uint32_t> hex_number(std::string_view text)
{
    uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

struct Endpoint {
    uint32_t address { 0 };
    int port { 0 };
    bool operator==(const Endpoint&) const = default;
};

// "0100007F:1F90" (tcp) or "0000000000000000FFFF00000100007F:1F90" (tcp6, mapped); the address word
// is written as the number its four bytes make in memory, which is how s_addr holds them.
std::optional<Endpoint> endpoint(std::string_view text)
{
    size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view address = text.substr(0, colon);
    if (address.size() == 32) {
        if (address.substr(0, k_mapped_prefix.size()) != k_mapped_prefix)
            return std::nullopt;
        address.remove_prefix(k_mapped_prefix.size());
    }
    if (address.size() != 8)
        return std::nullopt;
    std::optional<uint32_t> word = hex_number(address);
    std::optional<uint32_t> port = hex_number(text.substr(colon + 1));
    if (!word || !port)
        return std::nullopt;
    return Endpoint { *word, int(*port) };
}

std::vector<std::string_view> columns(std::string_view line)
{
    std::vector<std::string_view> found;
    size_t at = 0;
    while (at < line.size()) {
        size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        size_t end = line.find(' ', start);
        if (end == std::string_view::npos)
            end = line.size();
        found.push_back(line.substr(start, end - start));
        at = end;
    }
    return found;
}

std::optional<Endpoint> local_end(int fd, int (*which)(int, sockaddr*, socklen_t*))
{
    sockaddr_storage storage {};
    socklen_t size = sizeof storage;
    if (which(fd, reinterpret_cast<sockaddr*>(&storage), &size) != 0)
        return std::nullopt;
    if (storage.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(storage);
        return Endpoint { v4.sin_addr.s_addr, ntohs(v4.sin_port) };
    }
    if (storage.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(storage);
        if (!IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr))
            return std::nullopt;
        uint32_t word = 0;
        std::memcpy(&word, v6.sin6_addr.s6_addr + 12, sizeof word);
        return Endpoint { word, ntohs(v6.sin6_port) };
    }
    return std::nullopt;
}

}

std::optional<uid_t> owner_in_socket_table(std::string_view table, uint32_t local_address, int local_port,
                                           uint32_t remote_address, int remote_port)
{
    const Endpoint local { local_address, local_port };
    const Endpoint remote { remote_address, remote_port };
    while (!table.empty()) {
        size_t end = table.find('\n');
        std::string_view line = table.substr(0, end);
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        std::vector<std::string_view> fields = columns(line);
        if (fields.size() <= k_uid_column || endpoint(fields[1]) != local || endpoint(fields[2]) != remote)
            continue;
        uid_t uid = 0;
        auto [at, error] = std::from_chars(fields[k_uid_column].data(),
            fields[k_uid_column].data() + fields[k_uid_column].size(), uid);
        if (error == std::errc() && at == fields[k_uid_column].data() + fields[k_uid_column].size())
            return uid;
    }
    return std::nullopt;
}

std::optional<uid_t> loopback_peer_owner(int fd)
{
    std::optional<Endpoint> ours = local_end(fd, ::getsockname);
    std::optional<Endpoint> theirs = local_end(fd, ::getpeername);
    if (!ours || !theirs)
        return std::nullopt;
    for (const char* table : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        std::string text;
        try {
            std::vector<uint8_t> bytes = base::read_file_bytes(table);
            text.assign(bytes.begin(), bytes.end());
        } catch (const std::exception&) {
            continue; // a kernel without IPv6 has no tcp6 table
        }
        if (auto uid = owner_in_socket_table(text, theirs->address, theirs->port, ours->address, ours->port))
            return uid;
    }
    return std::nullopt;
}

}
