// ratewriter: sets or shows the speed filter's rate through the rate block. See k_usage in
// rate_command.cpp.

#include "platform/base/error.h"
#include "tools/ratewriter/rate_command.h"

#include <csignal>
#include <iostream>

namespace {

constexpr int k_failed = 2;

// Blocks the interrupting signals first, so that holding waits for them instead of dying by them
// and the block is closed as the process ends normally.
sigset_t interrupting_signals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

}

int main(int argc, char** argv)
{
    const sigset_t signals = interrupting_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        const auto command = tuvi::ratewriter::parse_command_line({ argv + 1, argv + argc });
        if (command.help) {
            std::cout << tuvi::ratewriter::k_usage;
            return 0;
        }
        tuvi::ratewriter::run(command, std::cout, std::cerr, [&signals] {
            int received = 0;
            sigwait(&signals, &received);
        });
        return 0;
    } catch (const tuvi::base::Error& error) {
        std::cerr << "ratewriter: " << error.utf8() << '\n';
        return k_failed;
    }
}
