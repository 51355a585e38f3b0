#include "platform/kernel/named_mutex.h"

#include "platform/base/error.h"
#include "platform/kernel/object_name.h"
#include "platform/kernel/shared_object_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <thread>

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

bool NamedMutex::try_lock()
{
    return set_lock(F_WRLCK);
}

bool NamedMutex::try_lock_for(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (try_lock())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(k_retry_ms, deadline - now));
    }
}

void NamedMutex::unlock()
{
    set_lock(F_UNLCK);
}

// Locks or unlocks byte 0 without waiting; false when another holder has it.
bool NamedMutex::set_lock(short type)
{
    struct flock region {};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = 0;
    region.l_len = 1;
    for (;;) {
        if (::fcntl(m_file->fd(), F_OFD_SETLK, &region) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return false;
        throw base::Error("cannot lock the mutex " + m_file->shm_name() + ": " + std::strerror(errno));
    }
}

}
