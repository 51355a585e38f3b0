#include "platform/net/watched_fd.h"

#include <unistd.h>

namespace tuvi::net {

WatchedFd::WatchedFd(loop::Loop& loop, int fd, unsigned events, std::function<void(unsigned events)> ready)
    : m_loop(loop)
    , m_fd(fd)
    , m_watch(loop.watch_fd(fd, events, std::move(ready)))
{
}

WatchedFd::~WatchedFd()
{
    int fd = release();
    if (fd >= 0)
        ::close(fd);
}

void WatchedFd::set_events(unsigned events)
{
    if (m_fd >= 0)
        m_loop.change_fd_events(m_watch, events);
}

int WatchedFd::release()
{
    if (m_fd >= 0)
        m_loop.unwatch_fd(m_watch);
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

}
