#pragma once

// Lets an object call out to user code that may destroy the object. The socket classes keep one
// as a member: a notification is made through call(), which says afterwards whether the object
// still exists, and a posted call checks flag() before it touches the object. Loop thread only.

#include <memory>
#include <utility>

namespace tuvi::net {

class Liveness {
public:
    Liveness() = default;
    ~Liveness() { *m_alive = false; }
    Liveness(const Liveness&) = delete;
    Liveness& operator=(const Liveness&) = delete;

    // Calls a copy of `callback`, because the owner, and the callback with it, may be destroyed
    // during the call. Returns whether the owner outlived it.
    template <typename Callback, typename... Args>
    bool call(const Callback& callback, Args&&... args) const
    {
        std::shared_ptr<const bool> alive = m_alive;
        if (callback) {
            Callback copy = callback;
            copy(std::forward<Args>(args)...);
        }
        return *alive;
    }

    // True for as long as the owner exists.
    std::shared_ptr<const bool> flag() const { return m_alive; }

private:
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};

}
