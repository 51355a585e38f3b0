#pragma once

// The calls posted to one loop, in the order they were posted. Any thread may push; only the
// loop's thread runs them. A push also signals an eventfd that the loop polls, so a loop waiting
// in poll(2) wakes up for the new call.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace tuvi::loop {

class PostedQueue {
public:
    PostedQueue();
    ~PostedQueue();
    PostedQueue(const PostedQueue&) = delete;
    PostedQueue& operator=(const PostedQueue&) = delete;

    // Safe from any thread.
    void push(std::function<void()> call);
    // Makes a poll on wake_fd() return without queueing a call (quit() from another thread).
    void wake();

    // The descriptor to poll for readability; clear_wake() consumes what woke it.
    int wake_fd() const { return m_wake_fd; }
    void clear_wake();

    bool empty() const;

    // Runs the calls queued when it starts, in order; calls they post wait for the next run.
    // A call that throws leaves the calls after it queued. Returns true when a call ran.
    bool run_queued();

private:
    std::function<void()> pop();

    int m_wake_fd { -1 };
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
};

}
