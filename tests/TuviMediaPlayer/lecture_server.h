#pragma once

// Loopback servers for streaming tests: the lecture server (nginx through scripts/lecture-server,
// serving a folder, with its access log of byte ranges), and a proxy of ours that sits between
// the player and it to make the network's faults happen on demand: a server that stops sending,
// a connection cut in the middle of a file.

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tuvi::test {

// A loopback port nobody listens on at the moment of asking.
int free_loopback_port();

class LectureServer {
public:
    // Serves the folder; throws std::runtime_error when nginx does not come up.
    explicit LectureServer(const std::filesystem::path& folder);

    int port() const { return m_port; }
    std::string url(const std::string& path) const;
    // One line per request: "GET /lecture.mp4 206 "bytes=1234-" 5678".
    std::vector<std::string> access_log() const;

private:
    TempFolder m_work;
    int m_port { 0 };
    std::unique_ptr<ChildProcess> m_nginx;
};

// Forwards loopback connections to a server on its own thread. stall() holds every byte from
// the server until resume(); cut_after(n) closes the connection that next carries n more bytes to
// the player, once.
class StallingProxy {
public:
    explicit StallingProxy(int server_port);
    ~StallingProxy();
    StallingProxy(const StallingProxy&) = delete;
    StallingProxy& operator=(const StallingProxy&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& path) const;
    void stall() { m_stalled = true; }
    void resume();
    void cut_after(int64_t bytes) { m_cut_after = bytes; }
    int connections() const { return m_connections; }
    int cuts() const { return m_cuts; }

private:
    struct Pair;
    void run();
    void wake();

    int m_server_port;
    int m_port { 0 };
    int m_listener { -1 };
    int m_wake[2] { -1, -1 };
    std::atomic<bool> m_stalled { false };
    std::atomic<bool> m_stopping { false };
    std::atomic<int64_t> m_cut_after { -1 };
    std::atomic<int> m_connections { 0 };
    std::atomic<int> m_cuts { 0 };
    std::thread m_thread;
};

}
