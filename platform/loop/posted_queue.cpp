#include "platform/loop/posted_queue.h"

#include "platform/base/error.h"
#include "platform/base/format.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tuvi::loop {

PostedQueue::PostedQueue()
    : m_wake_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_wake_fd < 0)
        throw base::Error(base::format("Cannot create the event loop's wake-up descriptor: %s",
            std::strerror(errno)));
}

PostedQueue::~PostedQueue()
{
    ::close(m_wake_fd);
}

void PostedQueue::push(std::function<void()> call)
{
    // An empty call would read as "queue drained" in pop().
    if (!call)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    wake();
}

void PostedQueue::wake()
{
    // The counter only has to become non-zero; a full counter (EAGAIN) already is.
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_wake_fd, &one, sizeof one);
}

void PostedQueue::clear_wake()
{
    uint64_t count = 0;
    [[maybe_unused]] ssize_t got = ::read(m_wake_fd, &count, sizeof count);
}

bool PostedQueue::empty() const
{
    std::lock_guard lock(m_mutex);
    return m_calls.empty();
}

std::function<void()> PostedQueue::pop()
{
    std::lock_guard lock(m_mutex);
    if (m_calls.empty())
        return {};
    std::function<void()> call = std::move(m_calls.front());
    m_calls.pop_front();
    return call;
}

bool PostedQueue::run_queued()
{
    size_t count;
    {
        std::lock_guard lock(m_mutex);
        count = m_calls.size();
    }
    bool ran = false;
    for (; count > 0; --count) {
        // A nested loop inside a call may already have taken the rest.
        std::function<void()> call = pop();
        if (!call)
            break;
        ran = true;
        call();
    }
    return ran;
}

}
