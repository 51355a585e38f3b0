#include "platform/kernel/named_mutex.h"

#include "platform/base/error.h"
#include "platform/kernel/object_name.h"
#include "platform/kernel/shared_object_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace tuvi::kernel {

NamedMutex::NamedMutex(std::unique_ptr<SharedObjectFile> file)
    : m_file(std::move(file))
{
}

NamedMutex::~NamedMutex() = default;

std::unique_ptr<NamedMutex> NamedMutex::create_or_open(std::string_view name)
{
    auto file = SharedObjectFile::create_or_open(shared_memory_name(ObjectKind::Mutex, name), 0);
    return std::unique_ptr<NamedMutex>(new NamedMutex(std::move(file)));
}

std::unique_ptr<NamedMutex> NamedMutex::open_existing(std::string_view name)
{
    auto file = SharedObjectFile::open_existing(shared_memory_name(ObjectKind::Mutex, name));
    if (!file)
        return nullptr;
    return std::unique_ptr<NamedMutex>(new NamedMutex(std::move(file)));
}

bool NamedMutex::existed() const
{
    return m_file->existed();
}

void NamedMutex::lock()
{
    set_lock(F_WRLCK, true);
}

bool NamedMutex::try_lock()
{
    return set_lock(F_WRLCK, false);
}

void NamedMutex::unlock()
{
    set_lock(F_UNLCK, false);
}

// Locks or unlocks byte 0; false when another holder has it and we may not wait.
bool NamedMutex::set_lock(short type, bool wait)
{
    struct flock region {};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = 0;
    region.l_len = 1;
    for (;;) {
        if (::fcntl(m_file->fd(), wait ? F_OFD_SETLKW : F_OFD_SETLK, &region) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (!wait && (errno == EAGAIN || errno == EACCES))
            return false;
        throw base::Error("cannot lock the mutex " + m_file->shm_name() + ": " + std::strerror(errno));
    }
}

}
