#pragma once

// A program the test starts (tuvi open, Xvfb, xdotool) with extra environment variables, its
// standard output read line by line with a time limit, and stopped when the test ends.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tuvi::test {

class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return m_pid; }
    // The next line of standard output, or nothing when none came within `limit`.
    std::optional<std::string> read_line(std::chrono::milliseconds limit);
    // Reads lines until one contains `text`; false when none did within `limit`.
    bool wait_for_line(const std::string& text, std::chrono::milliseconds limit);
    // The exit status once the process has ended within `limit`, else nothing.
    std::optional<int> wait_exit(std::chrono::milliseconds limit);

private:
    int m_pid { -1 };
    int m_out { -1 };
    std::string m_pending;
    bool m_exited { false };
};

// Runs a program to its end and returns its standard output (status in `status`).
std::string run_program(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
    int* status = nullptr);

}
