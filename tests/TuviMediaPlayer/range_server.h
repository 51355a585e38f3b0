#pragma once

// A loopback HTTP server of one file, as much of HTTP as FFmpeg's http client needs to stream and
// seek in a lecture: GET, whole or from a "Range: bytes=N-" offset, one request a connection. It
// serves on a thread of its own from construction to destruction, on a free port.

#include "tests/support/run_program.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

namespace tuvi::test {

class RangeServer {
public:
    explicit RangeServer(const std::filesystem::path& file)
        : m_name(file.filename().string())
        , m_bytes(file_text(file))
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || listen(m_listener, 8) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on the loopback");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~RangeServer()
    {
        // Wakes the accept with an error.
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }
    RangeServer(const RangeServer&) = delete;
    RangeServer& operator=(const RangeServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/" + m_name; }

private:
    void serve()
    {
        for (int peer; (peer = accept(m_listener, nullptr, nullptr)) >= 0; close(peer))
            answer(peer);
    }

    void answer(int peer) const
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t got = recv(peer, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, static_cast<size_t>(got));
        }
        std::smatch range;
        size_t from = 0;
        if (std::regex_search(request, range, std::regex("Range: bytes=(\\d+)-", std::regex::icase)))
            from = std::min<size_t>(std::stoull(range[1]), m_bytes.size());
        const std::string total = std::to_string(m_bytes.size());
        std::string head = from == 0 && range.empty() ? "HTTP/1.1 200 OK\r\n"
                                                      : "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes "
                + std::to_string(from) + "-" + std::to_string(m_bytes.size() - 1) + "/" + total + "\r\n";
        head += "Content-Type: video/mp4\r\nAccept-Ranges: bytes\r\nConnection: close\r\nContent-Length: "
            + std::to_string(m_bytes.size() - from) + "\r\n\r\n";
        std::string reply = head + m_bytes.substr(from);
        // The client hangs up halfway when it seeks: the rest is not needed.
        for (size_t sent = 0; sent < reply.size();) {
            ssize_t put = send(peer, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (put <= 0)
                return;
            sent += static_cast<size_t>(put);
        }
    }

    std::string m_name;
    std::string m_bytes;
    int m_listener { -1 };
    int m_port { 0 };
    std::thread m_thread;
};

}
