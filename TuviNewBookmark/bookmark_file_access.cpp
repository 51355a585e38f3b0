#include "TuviNewBookmark/bookmark_file_access.h"

#include "platform/base/error.h"
#include "platform/base/text.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace tuvi::bookmark {

namespace {

// Closes the descriptor however the read or write ends.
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
    bool close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd { -1 };
};

bool write_all(int fd, std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            errno = written == 0 ? EIO : errno;
            return false;
        }
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return true;
}

// A new, empty file beside `file` that no one else has, and its path.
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

[[noreturn]] void fail_to_replace(const std::filesystem::path& file, int error)
{
    throw base::Error("The bookmark file " + base::utf8_to_ansi(file.string()) + " cannot be written ("
        + std::generic_category().message(error) + "); check that its folder exists, can be written to and has room.");
}

}

std::optional<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& file)
{
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

bool write_whole_file(const std::filesystem::path& file, std::span<const uint8_t> bytes)
{
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    return fd.get() >= 0 && write_all(fd.get(), bytes) && fd.close();
}

void replace_file(const std::filesystem::path& file, std::span<const uint8_t> bytes)
{
    std::filesystem::path sibling;
    FileDescriptor fd = create_sibling(file, sibling);
    if (fd.get() < 0)
        fail_to_replace(file, errno);
    // The bytes must be on the disk before the name moves to them, or a crash could leave the
    // name on an empty file.
    bool written = write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.close()
        && ::rename(sibling.c_str(), file.c_str()) == 0;
    if (!written) {
        int error = errno;
        ::unlink(sibling.c_str());
        fail_to_replace(file, error);
    }
}

}
