#pragma once

// ComPtr<T>: holds one reference to a counted object and releases it when it lets go. Made from a
// raw pointer it adds a reference of its own; adopt() takes over a reference the caller already
// owns (what QueryInterface and make() hand out). One ComPtr belongs to one thread at a time; the
// object it points to may be shared as its class allows.

#include "platform/com/unknown.h"

#include <cstddef>
#include <concepts>
#include <utility>

namespace tuvi::com {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) { }
    ComPtr(T* pointer)
        : m_pointer(pointer)
    {
        if (m_pointer)
            m_pointer->AddRef();
    }
    template <class U>
        requires std::convertible_to<U*, T*>
    ComPtr(const ComPtr<U>& other)
        : ComPtr(other.get())
    {
    }
    ComPtr(const ComPtr& other)
        : ComPtr(other.m_pointer)
    {
    }
    ComPtr(ComPtr&& other) noexcept
        : m_pointer(std::exchange(other.m_pointer, nullptr))
    {
    }
    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(m_pointer, other.m_pointer);
        return *this;
    }
    ~ComPtr() { reset(); }

    static ComPtr adopt(T* pointer)
    {
        ComPtr result;
        result.m_pointer = pointer;
        return result;
    }

    T* get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    T& operator*() const { return *m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

    void reset()
    {
        if (T* pointer = std::exchange(m_pointer, nullptr))
            pointer->Release();
    }
    // Gives up the reference without releasing it.
    T* detach() { return std::exchange(m_pointer, nullptr); }

    // The object's interface U (by U::iid); empty when the object does not answer for it.
    template <class U>
    ComPtr<U> query() const
    {
        void* raw = nullptr;
        if (!m_pointer || FAILED(m_pointer->QueryInterface(U::iid, &raw)))
            return {};
        return ComPtr<U>::adopt(static_cast<U*>(raw));
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.m_pointer == b.m_pointer; }

private:
    T* m_pointer { nullptr };
};

// A new object holding its first reference.
template <class T, class... Args>
ComPtr<T> make(Args&&... args)
{
    return ComPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

}
