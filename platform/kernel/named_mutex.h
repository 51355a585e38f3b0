#pragma once

// A named mutex of this user, shared between processes, such as the one that guards the page's
// frame block. It is owned while byte 0 of its file holds an open-file-description write lock, so
// a holder that dies releases it, and two handles in one process exclude each other like two
// processes do. The name follows the contract of object_name.h; the object lives while any
// handle is open. Not recursive. One thread at a time per handle.
//
// There is no wait without an end: the holder is another program, which may keep the mutex for
// good, and the waiter is often the UI thread.

#include <chrono>
#include <memory>
#include <string_view>

namespace tuvi::kernel {

class SharedObjectFile;

class NamedMutex {
public:
    // How often a waiter tries again: short against a holder that copies one picture (a few
    // milliseconds), long enough not to spin a core.
    static constexpr std::chrono::milliseconds k_retry_ms { 2 };

    static std::unique_ptr<NamedMutex> create_or_open(std::string_view name);
    // nullptr when the mutex does not exist.
    // Both throw tuvi::base::Error for a refused name or when the system refuses.
    static std::unique_ptr<NamedMutex> open_existing(std::string_view name);

    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    bool existed() const;
    // Owns the mutex if nobody does; false at once otherwise.
    bool try_lock();
    // Owns the mutex as soon as it is free, trying every k_retry_ms; false when it is still held
    // once `limit` has passed (a limit of 0 tries once).
    bool try_lock_for(std::chrono::milliseconds limit);
    void unlock();

private:
    explicit NamedMutex(std::unique_ptr<SharedObjectFile> file);
    bool set_lock(short type);

    std::unique_ptr<SharedObjectFile> m_file;
};

}
