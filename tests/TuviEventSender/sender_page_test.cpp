// The control on a page run by the host, as a lecture page uses it: created from its object
// element with its params, pointed at a listening socket that stands in for the player control,
// sending events and receiving OnTimer through <script for event>.

#include "tests/TuviEventSender/sender_test_loop.h"
#include "tests/platform/com/temp_registry.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

using namespace tuvi;
using namespace tuvi::test;

namespace {

// build/bin/tuvi run as a child process, its standard output read on the loop so that the loop
// serves this process's sockets meanwhile. The child inherits $TUVI_REGISTRY.
class HostProcess {
public:
    HostProcess(loop::Loop& loop, std::vector<std::string> arguments)
        : m_loop(loop)
    {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            m_closed = true;
            return;
        }
        arguments.insert(arguments.begin(), TUVI_HOST);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (posix_spawn(&m_pid, TUVI_HOST, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_out = out[0];
        m_watch = m_loop.watch_fd(m_out, loop::Loop::readable, [this](unsigned) { read_some(); });
    }

    ~HostProcess()
    {
        if (!m_closed)
            m_loop.unwatch_fd(m_watch);
        if (m_out >= 0)
            close(m_out);
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // True once the child has closed its standard output (it ended).
    bool output_closed() const { return m_closed; }
    const std::string& output() const { return m_output; }

    // The exit status, once output_closed().
    int exit_status()
    {
        int status = 0;
        if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid)
            return -1;
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    void read_some()
    {
        char buffer[4096];
        ssize_t got = read(m_out, buffer, sizeof buffer);
        if (got > 0) {
            m_output.append(buffer, size_t(got));
            return;
        }
        m_loop.unwatch_fd(m_watch);
        m_closed = true;
    }

    loop::Loop& m_loop;
    pid_t m_pid { -1 };
    int m_out { -1 };
    int m_watch { 0 };
    bool m_closed { false };
    bool m_reaped { false };
    std::string m_output;
};

class SenderPageTest : public SenderTest {
protected:
    void SetUp() override { TempRegistry::use(); }

    // Runs the host to its end; a slow start of the child is no idle loop of ours to give up on.
    int run_host(std::vector<std::string> arguments, std::string& output)
    {
        HostProcess host(m_loop, std::move(arguments));
        m_loop.run_until([&] { return host.output_closed(); }, 30000);
        output = host.output();
        return host.output_closed() ? host.exit_status() : -1;
    }
};

}

TEST_F(SenderPageTest, APageMakesTheControlFromItsObjectElementAndTalksToThePlayerPort)
{
    std::string output;
    ASSERT_EQ(run_host({ "register", TUVI_SENDER_LIBRARY }, output), 0) << output;

    PlayerServer player(m_loop);
    std::string page = std::string(TUVI_SENDER_PAGE) + "?InitPort=" + std::to_string(player.port());
    EXPECT_EQ(run_host({ "run", page, "--for", "20" }, output), 0);

    EXPECT_EQ(output,
        "PlayerPort " + std::to_string(player.port()) + ", TimerInterval 100, EnabledTimer 1\n"
        "OnTimer 1\nOnTimer 2\nOnTimer 3\nOnTimer 4\nOnTimer 5\nsent 5 events\nOnTimer 6\n");
    EXPECT_EQ(player.connects, 1);
    // "재생중" goes out in code page 949.
    EXPECT_EQ(player.received, "123754321.9\r1225000\r1242\r125\xC0\xE7\xBB\xFD\xC1\xDF\r403bookmark\r");
}
