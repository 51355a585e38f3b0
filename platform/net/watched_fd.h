#pragma once

// A socket descriptor owned by this object and watched on a loop for as long as the object lives:
// destroying it removes the watch first and then closes the descriptor, so a reused descriptor
// number never reaches the old callback. The server's listener, the client's connecting socket
// and every connection hold one. Loop thread only.

#include "platform/loop/loop.h"

#include <functional>

namespace tuvi::net {

class WatchedFd {
public:
    WatchedFd(loop::Loop& loop, int fd, unsigned events, std::function<void(unsigned events)> ready);
    ~WatchedFd();
    WatchedFd(const WatchedFd&) = delete;
    WatchedFd& operator=(const WatchedFd&) = delete;

    int fd() const { return m_fd; }
    void set_events(unsigned events);

    // Stops watching and hands the descriptor over to the caller, who closes it from then on.
    int release();

private:
    loop::Loop& m_loop;
    int m_fd { -1 };
    int m_watch { 0 };
};

}
