#include "platform/kernel/shared_object_file.h"

#include "platform/base/error.h"
#include "platform/base/nameless_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tuvi::kernel {

namespace {

constexpr const char* shm_folder = "/dev/shm";
// Opening races with last handles closing elsewhere; each lost race costs one more try, and a
// hundred lost in a row means something else keeps removing the name.
constexpr int max_open_attempts = 100;

std::string file_of(const std::string& shm_name)
{
    return shm_folder + shm_name;
}

[[noreturn]] void fail(const std::string& action, const std::string& shm_name)
{
    throw base::Error(action + " " + file_of(shm_name) + ": " + std::strerror(errno));
}

void flock_or_fail(int fd, int operation, const std::string& shm_name)
{
    while (::flock(fd, operation) != 0)
        if (errno != EINTR)
            fail("cannot lock the kernel object", shm_name);
}

// Whether the name still names the file behind fd: a last handle elsewhere may have removed it
// (and a new creator made another) between our open and our lock.
bool names_this_file(int fd, const std::string& shm_name)
{
    struct stat by_fd {};
    struct stat by_name {};
    if (::fstat(fd, &by_fd) != 0 || ::stat(file_of(shm_name).c_str(), &by_name) != 0)
        return false;
    return by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

// /dev/shm is shared by all users: a file of another user under our name was planted, and
// memory it shares must not be trusted.
void check_owner(int fd, const std::string& shm_name)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        fail("cannot inspect the kernel object", shm_name);
    if (status.st_uid != ::getuid() || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw base::Error("the kernel object " + file_of(shm_name)
                          + " belongs to another user or is not a regular file; remove it and try again");
    }
}

// Opens the named file and holds it; -1 when the name is absent.
int open_named(const std::string& shm_name)
{
    for (int attempt = 0; attempt < max_open_attempts; ++attempt) {
        int fd = ::open(file_of(shm_name).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            if (errno == ENOENT)
                return -1;
            fail("cannot open the kernel object", shm_name);
        }
        check_owner(fd, shm_name);
        flock_or_fail(fd, LOCK_SH, shm_name);
        if (names_this_file(fd, shm_name))
            return fd;
        ::close(fd);
    }
    throw base::Error("the kernel object " + file_of(shm_name) + " keeps vanishing while it is opened");
}

// Makes the file complete and held while it has no name, then names it, so that nobody sees a
// half-made object; -1 when another creator named one first.
int create_named(const std::string& shm_name, size_t size)
{
    int fd = base::open_nameless_file(shm_folder, O_RDWR, 0600);
    if (fd < 0)
        fail("cannot create the kernel object", shm_name);
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        fail("cannot size the kernel object", shm_name);
    }
    flock_or_fail(fd, LOCK_SH, shm_name);
    if (base::name_nameless_file(fd, file_of(shm_name)))
        return fd;
    int error = errno;
    ::close(fd);
    if (error == EEXIST)
        return -1;
    errno = error;
    fail("cannot create the kernel object", shm_name);
}

}

SharedObjectFile::SharedObjectFile(int fd, std::string shm_name, bool existed)
    : m_fd(fd)
    , m_shm_name(std::move(shm_name))
    , m_existed(existed)
{
}

std::unique_ptr<SharedObjectFile> SharedObjectFile::create_or_open(const std::string& shm_name, size_t size)
{
    for (int attempt = 0; attempt < max_open_attempts; ++attempt) {
        if (int fd = open_named(shm_name); fd >= 0)
            return std::unique_ptr<SharedObjectFile>(new SharedObjectFile(fd, shm_name, true));
        if (int fd = create_named(shm_name, size); fd >= 0)
            return std::unique_ptr<SharedObjectFile>(new SharedObjectFile(fd, shm_name, false));
    }
    throw base::Error("the kernel object " + file_of(shm_name) + " keeps vanishing while it is created");
}

std::unique_ptr<SharedObjectFile> SharedObjectFile::open_existing(const std::string& shm_name)
{
    int fd = open_named(shm_name);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<SharedObjectFile>(new SharedObjectFile(fd, shm_name, true));
}

SharedObjectFile::~SharedObjectFile()
{
    // Only the last holder gets the exclusive lock; while it holds it nobody else can take the
    // name, so the name it removes is its own.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && names_this_file(m_fd, m_shm_name))
        ::unlink(file_of(m_shm_name).c_str());
    ::close(m_fd);
}

size_t SharedObjectFile::size() const
{
    struct stat status {};
    if (::fstat(m_fd, &status) != 0)
        fail("cannot inspect the kernel object", m_shm_name);
    return static_cast<size_t>(status.st_size);
}

}
