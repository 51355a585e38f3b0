#include "tests/support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tuvi::test {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait for another process looks again: the other process is not on our clock.
constexpr std::chrono::milliseconds k_poll_step { 20 };

}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = fork();
    if (m_pid == 0) {
        dup2(pipe_fds[1], STDOUT_FILENO);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    m_out = pipe_fds[0];
}

ChildProcess::~ChildProcess()
{
    if (!m_exited && m_pid > 0) {
        kill(m_pid, SIGTERM);
        if (!wait_exit(std::chrono::seconds(5))) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    if (m_out >= 0)
        close(m_out);
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds limit)
{
    auto deadline = Clock::now() + limit;
    while (true) {
        if (size_t end = m_pending.find('\n'); end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd fd { m_out, POLLIN, 0 };
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char buffer[4096];
        ssize_t got = read(m_out, buffer, sizeof buffer);
        if (got <= 0)
            return std::nullopt;
        m_pending.append(buffer, static_cast<size_t>(got));
    }
}

bool ChildProcess::wait_for_line(const std::string& text, std::chrono::milliseconds limit)
{
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        std::optional<std::string> line = read_line(left);
        if (!line)
            return false;
        if (line->find(text) != std::string::npos)
            return true;
    }
    return false;
}

std::optional<int> ChildProcess::wait_exit(std::chrono::milliseconds limit)
{
    auto deadline = Clock::now() + limit;
    while (true) {
        int status = 0;
        pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_exited = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(k_poll_step);
    }
}

std::string run_program(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
    int* status)
{
    ChildProcess child(argv, environment);
    std::string out;
    while (std::optional<std::string> line = child.read_line(std::chrono::seconds(30)))
        out += *line + "\n";
    std::optional<int> code = child.wait_exit(std::chrono::seconds(30));
    if (status)
        *status = code.value_or(-1);
    return out;
}

}
