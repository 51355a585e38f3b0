#include "platform/base/file_bytes.h"

#include "platform/base/error.h"
#include "platform/base/text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace tuvi::base {

namespace {

// Closes the descriptor when the read or write ends, however it ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    // Closes now, so that a failure to close (a full disk over NFS) is seen by the writer.
    int close()
    {
        int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd { -1 };
};

[[noreturn]] void fail(const char* action, const std::filesystem::path& file)
{
    throw Error(std::string(action) + " " + path_for_message(file) + ": " + std::strerror(errno));
}

void write_all(FileDescriptor& fd, std::span<const uint8_t> bytes, const std::filesystem::path& file)
{
    while (!bytes.empty()) {
        ssize_t count = ::write(fd.get(), bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            errno = count == 0 ? EIO : errno;
            fail("cannot write", file);
        }
        bytes = bytes.subspan(static_cast<size_t>(count));
    }
}

// A new, empty file beside `file` that no one else has; its path goes to `sibling`.
FileDescriptor create_sibling(const std::filesystem::path& file, std::filesystem::path& sibling)
{
    static unsigned s_serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        sibling = file;
        sibling += ".saving-" + std::to_string(::getpid()) + "-" + std::to_string(++s_serial);
        int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return FileDescriptor(fd);
    }
    return FileDescriptor(-1);
}

}

std::string path_for_message(const std::filesystem::path& file)
{
    return utf8_to_ansi(file.string());
}

std::vector<uint8_t> read_file_bytes(const std::filesystem::path& file)
{
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        fail("cannot open", file);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        fail("cannot read", file);
    std::vector<uint8_t> bytes;
    bytes.reserve(S_ISREG(status.st_mode) ? static_cast<size_t>(status.st_size) : 0);
    uint8_t chunk[65536];
    for (;;) {
        ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            fail("cannot read", file);
        if (count == 0)
            return bytes;
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
}

void write_file_bytes(const std::filesystem::path& file, std::span<const uint8_t> bytes)
{
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        fail("cannot create", file);
    write_all(fd, bytes, file);
    if (fd.close() != 0)
        fail("cannot write", file);
}

void replace_file_bytes(const std::filesystem::path& file, std::span<const uint8_t> bytes)
{
    std::filesystem::path sibling;
    FileDescriptor fd = create_sibling(file, sibling);
    if (fd.get() < 0)
        fail("cannot write", file);
    try {
        write_all(fd, bytes, file);
        // The bytes must be on the disk before the name moves to them, or a crash could leave the
        // name on an empty file.
        if (::fsync(fd.get()) != 0 || fd.close() != 0 || ::rename(sibling.c_str(), file.c_str()) != 0)
            fail("cannot write", file);
    } catch (...) {
        ::unlink(sibling.c_str());
        throw;
    }
}

}
