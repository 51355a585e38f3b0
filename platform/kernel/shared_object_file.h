#pragma once

// The lifetime of a named kernel object, kept in its shared-memory file: the object exists while
// any handle to it is open, in any process. Each handle holds a shared flock on the file for its
// life; the handle that closes last (its non-blocking exclusive flock succeeds) removes the name,
// so the next creator starts afresh. A process that dies drops its flock with its descriptors.
// Files are created with mode 0600: the objects belong to their user.
//
// A handle is used by one thread at a time; handles in several threads or processes are fine.

#include <cstddef>
#include <memory>
#include <string>

namespace tuvi::kernel {

class SharedObjectFile {
public:
    // Opens the object, creating it with `size` zero bytes when it does not exist. A new object
    // is complete (its size set) before any other process can see its name. Throws
    // tuvi::base::Error when the system refuses.
    static std::unique_ptr<SharedObjectFile> create_or_open(const std::string& shm_name, size_t size);
    // Opens the object if it exists; nullptr when it does not. Throws tuvi::base::Error when the
    // system refuses for another reason (no access, say).
    static std::unique_ptr<SharedObjectFile> open_existing(const std::string& shm_name);

    ~SharedObjectFile();
    SharedObjectFile(const SharedObjectFile&) = delete;
    SharedObjectFile& operator=(const SharedObjectFile&) = delete;

    int fd() const { return m_fd; }
    // Whether create_or_open found the object already there.
    bool existed() const { return m_existed; }
    // The object's size in bytes now, which another process may have chosen.
    size_t size() const;
    const std::string& shm_name() const { return m_shm_name; }

private:
    SharedObjectFile(int fd, std::string shm_name, bool existed);

    int m_fd { -1 };
    std::string m_shm_name;
    bool m_existed { false };
};

}
