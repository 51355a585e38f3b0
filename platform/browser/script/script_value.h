#pragma once

// A script value held from C++: the heap keeps the value (and all it reaches) from its garbage
// collector for as long as a handle to it lives, so that a timer's callback, an event handler or
// an element object can wait in C++ structures between calls into script. Copies share the hold.
// Every handle must be gone before its heap is destroyed. UI thread only.

#include <cstdint>
#include <memory>

namespace tuvi::browser {

class ScriptHeap;

class ScriptRef {
public:
    ScriptRef() = default;

    explicit operator bool() const { return m_slot != nullptr; }

private:
    friend class ScriptHeap;

    // One entry in the heap's table of held values; it lets go of the value when it goes.
    struct Slot {
        Slot(ScriptHeap& heap, uint32_t index)
            : heap(heap)
            , index(index)
        {
        }
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

        ScriptHeap& heap;
        uint32_t index;
    };

    explicit ScriptRef(std::shared_ptr<const Slot> slot)
        : m_slot(std::move(slot))
    {
    }

    std::shared_ptr<const Slot> m_slot;
};

}
