#pragma once

// What keeps an in-process server loaded: its live objects and the locks its callers hold through
// IClassFactory::LockServer. DllCanUnloadNow answers from count(). Counted from any thread.

#include <atomic>
#include <cstdint>
#include <utility>

namespace tuvi::com {

class Module {
public:
    void lock() { m_count.fetch_add(1); }
    void unlock() { m_count.fetch_sub(1); }

    int32_t count() const { return m_count.load(); }
    bool can_unload() const { return count() == 0; }

private:
    std::atomic<int32_t> m_count { 0 };
};

// Holds one lock on a module while it lives; empty when default-made.
class ModuleLock {
public:
    ModuleLock() = default;
    explicit ModuleLock(Module& module)
        : m_module(&module)
    {
        module.lock();
    }
    ModuleLock(ModuleLock&& other) noexcept
        : m_module(std::exchange(other.m_module, nullptr))
    {
    }
    ModuleLock& operator=(ModuleLock other) noexcept
    {
        std::swap(m_module, other.m_module);
        return *this;
    }
    ~ModuleLock()
    {
        if (m_module)
            m_module->unlock();
    }

private:
    Module* m_module { nullptr };
};

}
