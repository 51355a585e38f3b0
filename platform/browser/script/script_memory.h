#pragma once

// The allocator of one script heap: it counts the bytes the heap holds and refuses an allocation
// that would take it past its limit. The engine then collects garbage and tries again, and when
// that does not help it throws an error in the script, so a page that hoards memory stops with an
// error while the process goes on. Used by the engine, on the heap's (UI) thread.

#include <cstddef>

namespace tuvi::browser {

class ScriptMemory {
public:
    explicit ScriptMemory(size_t limit_bytes)
        : m_limit(limit_bytes)
    {
    }

    // The engine's allocation functions.
    void* allocate(size_t size);
    void* reallocate(void* block, size_t size);
    void release(void* block);

    size_t in_use() const { return m_in_use; }
    // Whether an allocation was refused since the last forget_refusal(): an engine error then
    // means the limit was reached.
    bool refused() const { return m_refused; }
    void forget_refusal() { m_refused = false; }

private:
    bool fits(size_t more) const { return more <= m_limit && m_in_use <= m_limit - more; }

    size_t m_limit { 0 };
    size_t m_in_use { 0 };
    bool m_refused { false };
};

}
