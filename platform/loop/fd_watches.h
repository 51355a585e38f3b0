#pragma once

// The file descriptors one loop watches, and the poll(2) that waits for them. Each watch has an id
// so that a callback may remove its own watch, or another one, while a round of readiness is being
// handed out. Loop thread only.

#include <functional>
#include <map>
#include <memory>

namespace tuvi::loop {

class FdWatches {
public:
    using Ready = std::function<void(unsigned events)>;

    int add(int fd, unsigned events, Ready ready);
    void change(int id, unsigned events);
    void remove(int id);
    bool empty() const { return m_watches.empty(); }

    // Waits up to timeout_ms (-1: without limit) until a watched descriptor or wake_fd is ready,
    // then calls each ready watch with the events it asked for that happened. Returns whether a
    // watch was called; `woken` tells whether wake_fd was ready.
    bool wait_and_dispatch(int wake_fd, int timeout_ms, bool& woken);

private:
    struct Watch {
        int fd { -1 };
        unsigned events { 0 };
        std::shared_ptr<Ready> ready; // shared so a call survives its watch's removal
    };

    bool dispatch(int id, short revents);

    std::map<int, Watch> m_watches;
    int m_last_id { 0 };
};

}
