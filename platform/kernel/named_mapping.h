#pragma once

// A named file mapping of this user: bytes shared between processes under a name, such as the
// frame block of the page's streaming player or the speed filter's rate block. The name follows
// the contract of object_name.h; the object lives while any handle to it is open anywhere, and
// the handle that closes last removes it.
//
// Another process of the same user may cut the object short at any moment, so its bytes are never
// touched through a memory view (a page past the new end would kill this process with SIGBUS):
// every read and write goes through the descriptor and reaches only the bytes really there.
//
// The bytes are shared without a lock; writers that need one pair the mapping with a NamedMutex.
// One thread at a time per handle.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace tuvi::kernel {

class SharedObjectFile;

class NamedMapping {
public:
    // Opens the mapping NAME, or creates it with `size` zero bytes when it does not exist.
    static std::unique_ptr<NamedMapping> create_or_open(std::string_view name, size_t size);
    // Opens the mapping NAME if it exists; nullptr when it does not.
    // Both throw tuvi::base::Error for a refused name or when the system refuses.
    static std::unique_ptr<NamedMapping> open_existing(std::string_view name);

    ~NamedMapping();
    NamedMapping(const NamedMapping&) = delete;
    NamedMapping& operator=(const NamedMapping&) = delete;

    // Whether create_or_open found the mapping already there (made by someone else).
    bool existed() const;
    // The object's real size now, which its creator chose and anyone holding it may change: an
    // existing mapping may be smaller or larger than the size asked for.
    size_t size() const;
    // Copies the bytes from `offset` on into `into`; returns how many there were, fewer than asked
    // (down to 0) where the object ends sooner.
    size_t read(size_t offset, std::span<uint8_t> into) const;
    // Copies `bytes` to `offset` on, never past the object's end (it does not grow); returns how
    // many were written.
    size_t write(size_t offset, std::span<const uint8_t> bytes);

private:
    explicit NamedMapping(std::unique_ptr<SharedObjectFile> file);

    std::unique_ptr<SharedObjectFile> m_file;
};

}
