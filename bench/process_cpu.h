#pragma once

// The CPU time of the whole process, every thread counted: what a benchmark's work costs whether
// it runs on the caller's thread or on a graph's streaming threads.

#include <ctime>
#include <functional>

namespace tuvi::bench {

inline double process_cpu_seconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU seconds the process spent while `run` ran.
inline double cpu_seconds_of(const std::function<void()>& run)
{
    const double start = process_cpu_seconds();
    run();
    return process_cpu_seconds() - start;
}

}
