#include "tests/TuviMediaPlayer/lecture_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace tuvi::test {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int connect_loopback(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}

int free_loopback_port()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

LectureServer::LectureServer(const std::filesystem::path& folder)
{
    // Another process may take the port between asking and nginx binding it: try a few.
    for (int attempt = 0; attempt < 5 && !m_nginx; ++attempt) {
        m_port = free_loopback_port();
        auto nginx = std::make_unique<ChildProcess>(std::vector<std::string> { LECTURE_SERVER_SCRIPT, folder.string(),
                                                                               std::to_string(m_port), m_work.path().string() });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline && !nginx->wait_exit(std::chrono::milliseconds(20))) {
            int fd = connect_loopback(m_port);
            if (fd >= 0) {
                ::close(fd);
                m_nginx = std::move(nginx);
                break;
            }
        }
    }
    if (!m_nginx)
        throw std::runtime_error("nginx did not start: see " + (m_work / "error.log").string());
}

std::string LectureServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> LectureServer::access_log() const
{
    std::vector<std::string> lines;
    std::ifstream log(m_work / "access.log");
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

struct StallingProxy::Pair {
    int player { -1 };
    int server { -1 };
    std::string to_player;
    std::string to_server;
};

StallingProxy::StallingProxy(int server_port)
    : m_server_port(server_port)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
        throw std::runtime_error("the proxy cannot listen on loopback");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

StallingProxy::~StallingProxy()
{
    m_stopping = true;
    wake();
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

std::string StallingProxy::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void StallingProxy::resume()
{
    m_stalled = false;
    wake();
}

void StallingProxy::wake()
{
    char byte = 1;
    (void)!::write(m_wake[1], &byte, 1);
}

// One poll loop over every connection: bytes go both ways as they come, except that the server's
// wait while stalled.
void StallingProxy::run()
{
    std::vector<Pair> pairs;
    auto close_pair = [](Pair& pair) {
        ::close(pair.player);
        ::close(pair.server);
        pair.player = pair.server = -1;
    };
    while (!m_stopping) {
        std::vector<pollfd> fds { { m_listener, POLLIN, 0 }, { m_wake[0], POLLIN, 0 } };
        for (Pair& pair : pairs) {
            short from_server = m_stalled ? 0 : POLLIN;
            fds.push_back({ pair.player, static_cast<short>(POLLIN | (pair.to_player.empty() ? 0 : POLLOUT)), 0 });
            fds.push_back({ pair.server, static_cast<short>(from_server | (pair.to_server.empty() ? 0 : POLLOUT)), 0 });
        }
        if (::poll(fds.data(), fds.size(), 100) < 0)
            continue;
        if (fds[1].revents) {
            char bytes[64];
            (void)!::read(m_wake[0], bytes, sizeof bytes);
        }
        if (fds[0].revents & POLLIN) {
            int player = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            int server = player >= 0 ? connect_loopback(m_server_port) : -1;
            if (server >= 0) {
                pairs.push_back({ player, server, {}, {} });
                ++m_connections;
            } else if (player >= 0) {
                ::close(player);
            }
        }
        for (size_t i = 0; i + 2 < fds.size() && i / 2 < pairs.size(); i += 2) {
            Pair& pair = pairs[i / 2];
            const pollfd& player = fds[i + 2];
            const pollfd& server = fds[i + 3];
            char bytes[16384];
            if (player.revents & (POLLIN | POLLHUP | POLLERR)) {
                ssize_t got = ::read(pair.player, bytes, sizeof bytes);
                if (got <= 0) {
                    close_pair(pair);
                    continue;
                }
                pair.to_server.append(bytes, static_cast<size_t>(got));
            }
            if (server.revents & (POLLIN | POLLHUP | POLLERR) && !m_stalled) {
                ssize_t got = ::read(pair.server, bytes, sizeof bytes);
                if (got <= 0) {
                    close_pair(pair);
                    continue;
                }
                pair.to_player.append(bytes, static_cast<size_t>(got));
            }
            if (!pair.to_server.empty()) {
                ssize_t sent = ::send(pair.server, pair.to_server.data(), pair.to_server.size(), MSG_NOSIGNAL);
                if (sent > 0)
                    pair.to_server.erase(0, static_cast<size_t>(sent));
            }
            if (!pair.to_player.empty()) {
                ssize_t sent = ::send(pair.player, pair.to_player.data(), pair.to_player.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent > 0) {
                    pair.to_player.erase(0, static_cast<size_t>(sent));
                    int64_t left = m_cut_after.load();
                    if (left >= 0) {
                        left -= sent;
                        m_cut_after = left <= 0 ? -1 : left;
                        if (left <= 0) {
                            ++m_cuts;
                            close_pair(pair);
                        }
                    }
                }
            }
        }
        std::erase_if(pairs, [](const Pair& pair) { return pair.player < 0; });
    }
    for (Pair& pair : pairs)
        close_pair(pair);
}

}
