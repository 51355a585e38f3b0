#pragma once

// The timers of one loop and when each is due. TimerCore registers itself here when constructed
// (its id gives the creation order that breaks ties between equal deadlines), arms and disarms
// itself as its settings change, and leaves when destroyed. The loop asks which timer is due next
// and fires it. Loop thread only.

#include <cstdint>
#include <map>
#include <optional>

namespace tuvi::loop {

class TimerCore;

class TimerSet {
public:
    // Ids grow with each call, so id order is creation order.
    int add(TimerCore& timer);
    void remove(int id);

    void arm(int id, int64_t deadline_ms);
    void disarm(int id);

    struct Due {
        int id;
        int64_t deadline_ms;
    };
    // The armed timer with the earliest deadline at or before limit_ms (the lower id on a tie).
    std::optional<Due> next_due(int64_t limit_ms) const;
    // The earliest deadline of all armed timers.
    std::optional<int64_t> next_deadline() const;

    // Starts the timer's next interval at now_ms, then calls its tick handler. The handler may
    // destroy or change the timer; nothing of it is touched after the call.
    void fire(int id, int64_t now_ms);

private:
    struct Entry {
        TimerCore* timer { nullptr };
        std::optional<int64_t> deadline_ms; // empty while the timer is disarmed
    };

    std::map<int, Entry> m_entries; // by id, so iteration runs in creation order
    int m_last_id { 0 };
};

}
