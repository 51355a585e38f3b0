#include "platform/loop/clock.h"

#include <algorithm>
#include <time.h>

namespace tuvi::loop {

int64_t SteadyClock::now_ms() const
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void ManualClock::advance(int64_t ms)
{
    int64_t target_ms = m_now_ms + std::max<int64_t>(ms, 0);
    if (on_advance_to)
        on_advance_to(target_ms);
    m_now_ms = std::max(m_now_ms, target_ms);
}

}
