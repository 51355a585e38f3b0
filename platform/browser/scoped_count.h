#pragma once

// Counts a run of something for as long as it lasts (a script running, a page loading), so that
// what it calls back into can tell that it is under way.

namespace tuvi::browser {

class ScopedCount {
public:
    explicit ScopedCount(int& count)
        : m_count(count)
    {
        ++m_count;
    }
    ~ScopedCount() { --m_count; }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    int& m_count;
};

}
