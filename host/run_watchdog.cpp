#include "host/run_watchdog.h"

#include "host/verbs.h"
#include "platform/base/format.h"

#include <unistd.h>

namespace tuvi::host {

RunWatchdog::RunWatchdog(std::chrono::milliseconds run_time)
{
    const auto end = std::chrono::steady_clock::now() + run_time + k_grace;
    m_thread = std::thread([this, end, run_time] { watch(end, run_time); });
}

RunWatchdog::~RunWatchdog()
{
    {
        std::lock_guard hold(m_mutex);
        m_done = true;
    }
    m_done_changed.notify_one();
    m_thread.join();
}

void RunWatchdog::watch(std::chrono::steady_clock::time_point end, std::chrono::milliseconds run_time)
{
    std::unique_lock hold(m_mutex);
    if (m_done_changed.wait_until(hold, end, [this] { return m_done; }))
        return;
    // The UI thread is stuck somewhere: it cannot be asked to end, and what it holds (standard
    // output's lock, say) cannot be waited for. The message goes out in one write and the process
    // ends without unwinding.
    const std::string message = base::format(
        "tuvi run: the page kept the run busy past --for (%.3g s) and %lld ms more (a script, a control or "
        "a load that does not give way); the run is cut off.\n",
        run_time.count() / 1000.0, static_cast<long long>(k_grace.count()));
    (void)::write(STDERR_FILENO, message.data(), message.size());
    ::_exit(k_exit_cut_off);
}

}
