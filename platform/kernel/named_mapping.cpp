#include "platform/kernel/named_mapping.h"

#include "platform/base/error.h"
#include "platform/kernel/object_name.h"
#include "platform/kernel/shared_object_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tuvi::kernel {

NamedMapping::NamedMapping(std::unique_ptr<SharedObjectFile> file)
    : m_file(std::move(file))
{
}

NamedMapping::~NamedMapping() = default;

std::unique_ptr<NamedMapping> NamedMapping::create_or_open(std::string_view name, size_t size)
{
    auto file = SharedObjectFile::create_or_open(shared_memory_name(ObjectKind::FileMapping, name), size);
    return std::unique_ptr<NamedMapping>(new NamedMapping(std::move(file)));
}

std::unique_ptr<NamedMapping> NamedMapping::open_existing(std::string_view name)
{
    auto file = SharedObjectFile::open_existing(shared_memory_name(ObjectKind::FileMapping, name));
    if (!file)
        return nullptr;
    return std::unique_ptr<NamedMapping>(new NamedMapping(std::move(file)));
}

bool NamedMapping::existed() const
{
    return m_file->existed();
}

size_t NamedMapping::size() const
{
    return m_file->size();
}

size_t NamedMapping::read(size_t offset, std::span<uint8_t> into) const
{
    size_t done = 0;
    while (done < into.size()) {
        ssize_t got = ::pread(m_file->fd(), into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw base::Error("cannot read the kernel object " + m_file->shm_name() + ": " + std::strerror(errno));
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return done;
}

size_t NamedMapping::write(size_t offset, std::span<const uint8_t> bytes)
{
    // A write past the end would grow the object back; the one who cut it short meant otherwise.
    // Cut at the size seen now: another holder shortening it meanwhile only loses our tail.
    const size_t end = size();
    if (offset >= end)
        return 0;
    bytes = bytes.first(std::min(bytes.size(), end - offset));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::pwrite(m_file->fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            throw base::Error("cannot write the kernel object " + m_file->shm_name() + ": " + std::strerror(errno));
        done += static_cast<size_t>(put);
    }
    return done;
}

}
