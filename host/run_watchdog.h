#pragma once

// The hard end of `tuvi run --for`. The run's own timer ends it on the loop, which is the clean
// way (a screenshot is still taken); but the loop ticks only while the UI thread comes back to it,
// and a page can keep that thread away: a script that loops for as long as --script-timeout lets
// it, a control that blocks, a load that waits on a silent server. The watchdog waits on its own
// thread; if the run is still going k_grace after its time, it says so on standard error and ends
// the process at once with k_exit_cut_off. Made and destroyed on the UI thread; the one who
// destroys it before then has ended the run in time.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tuvi::host {

class RunWatchdog {
public:
    // What the run may take past --for to end by itself: long enough for the loop to come back
    // from ordinary work (the first layout of a large page) on a busy machine, short against any
    // --for worth giving.
    static constexpr std::chrono::milliseconds k_grace { 2000 };

    explicit RunWatchdog(std::chrono::milliseconds run_time);
    ~RunWatchdog();
    RunWatchdog(const RunWatchdog&) = delete;
    RunWatchdog& operator=(const RunWatchdog&) = delete;

private:
    void watch(std::chrono::steady_clock::time_point end, std::chrono::milliseconds run_time);

    std::mutex m_mutex;
    std::condition_variable m_done_changed;
    bool m_done { false };
    std::thread m_thread;
};

}
