#pragma once

// A named mutex of this user, shared between processes, such as the one that guards the page's
// frame block. It is owned while byte 0 of its file holds an open-file-description write lock, so
// a holder that dies releases it, and two handles in one process exclude each other like two
// processes do. The name follows the contract of object_name.h; the object lives while any
// handle is open. Not recursive. One thread at a time per handle.

#include <memory>
#include <string_view>

namespace tuvi::kernel {

class SharedObjectFile;

class NamedMutex {
public:
    static std::unique_ptr<NamedMutex> create_or_open(std::string_view name);
    // nullptr when the mutex does not exist.
    // Both throw tuvi::base::Error for a refused name or when the system refuses.
    static std::unique_ptr<NamedMutex> open_existing(std::string_view name);

    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    bool existed() const;
    // Waits until this handle owns the mutex.
    void lock();
    // Owns the mutex if nobody does; false at once otherwise.
    bool try_lock();
    void unlock();

private:
    explicit NamedMutex(std::unique_ptr<SharedObjectFile> file);
    bool set_lock(short type, bool wait);

    std::unique_ptr<SharedObjectFile> m_file;
};

}
