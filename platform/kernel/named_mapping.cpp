#include "platform/kernel/named_mapping.h"

#include "platform/base/error.h"
#include "platform/kernel/object_name.h"
#include "platform/kernel/shared_object_file.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>

namespace tuvi::kernel {

NamedMapping::NamedMapping(std::unique_ptr<SharedObjectFile> file)
    : m_file(std::move(file))
    , m_size(m_file->size())
{
    if (m_size == 0)
        return;
    void* view = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, m_file->fd(), 0);
    if (view == MAP_FAILED)
        throw base::Error("cannot map the kernel object " + m_file->shm_name() + ": " + std::strerror(errno));
    m_data = static_cast<uint8_t*>(view);
}

NamedMapping::~NamedMapping()
{
    if (m_data)
        ::munmap(m_data, m_size);
}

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

}
