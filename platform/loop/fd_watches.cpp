#include "platform/loop/fd_watches.h"

#include "platform/loop/loop.h"

#include <poll.h>
#include <vector>

namespace tuvi::loop {

namespace {

short poll_events(unsigned events)
{
    short wanted = 0;
    if (events & Loop::readable)
        wanted |= POLLIN;
    if (events & Loop::writable)
        wanted |= POLLOUT;
    return wanted;
}

// Errors and hang-ups are reported as every event the watch asked for, so that its next read or
// write meets the error and the owner can close the descriptor.
unsigned loop_events(short revents, unsigned wanted)
{
    if (revents & (POLLERR | POLLHUP | POLLNVAL))
        return wanted;
    unsigned events = 0;
    if (revents & POLLIN)
        events |= Loop::readable;
    if (revents & POLLOUT)
        events |= Loop::writable;
    return events & wanted;
}

}

int FdWatches::add(int fd, unsigned events, Ready ready)
{
    int id = ++m_last_id;
    m_watches[id] = Watch { fd, events, std::make_shared<Ready>(std::move(ready)) };
    return id;
}

void FdWatches::change(int id, unsigned events)
{
    if (auto it = m_watches.find(id); it != m_watches.end())
        it->second.events = events;
}

void FdWatches::remove(int id)
{
    m_watches.erase(id);
}

bool FdWatches::wait_and_dispatch(int wake_fd, int timeout_ms, bool& woken)
{
    std::vector<pollfd> fds { { wake_fd, POLLIN, 0 } };
    std::vector<int> ids;
    for (const auto& [id, watch] : m_watches) {
        // A watch that wants nothing is left out: poll would still report its hang-up, again
        // and again, to a callback that asked for nothing.
        if (watch.events == 0)
            continue;
        fds.push_back({ watch.fd, poll_events(watch.events), 0 });
        ids.push_back(id);
    }
    woken = false;
    if (::poll(fds.data(), fds.size(), timeout_ms) <= 0)
        return false; // timeout, or EINTR: the caller's next round polls again
    woken = fds[0].revents != 0;
    bool called = false;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (fds[i + 1].revents != 0)
            called |= dispatch(ids[i], fds[i + 1].revents);
    }
    return called;
}

bool FdWatches::dispatch(int id, short revents)
{
    // An earlier callback of this round may have removed or changed the watch.
    auto it = m_watches.find(id);
    if (it == m_watches.end())
        return false;
    unsigned events = loop_events(revents, it->second.events);
    if (events == 0)
        return false;
    std::shared_ptr<Ready> ready = it->second.ready;
    if (*ready)
        (*ready)(events);
    return true;
}

}
