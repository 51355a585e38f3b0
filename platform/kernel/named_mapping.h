#pragma once

// A named file mapping of this user: bytes shared between processes under a name, such as the
// frame block of the page's streaming player or the speed filter's rate block. The name follows
// the contract of object_name.h; the object lives while any handle to it is open anywhere, and
// the handle that closes last removes it.
//
// The bytes are shared without a lock; writers that need one pair the mapping with a NamedMutex.
// One thread at a time per handle.

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // The whole object, mapped; nullptr when it holds no bytes.
    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    // The object's real size, which its creator chose: an existing mapping may be smaller or
    // larger than the size asked for.
    size_t size() const { return m_size; }

private:
    explicit NamedMapping(std::unique_ptr<SharedObjectFile> file);

    std::unique_ptr<SharedObjectFile> m_file;
    uint8_t* m_data { nullptr };
    size_t m_size { 0 };
};

}
