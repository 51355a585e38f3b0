#include "platform/base/file_bytes.h"

#include "platform/base/error.h"
#include "platform/base/nameless_file.h"
#include "platform/base/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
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

[[noreturn]] void refuse(const char* action, const std::filesystem::path& file, const std::string& reason)
{
    throw Error(std::string(action) + " " + path_for_message(file) + ": " + reason);
}

// What a file that is not a regular one is, as a reason to refuse it.
std::string kind_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a folder, not a file";
    if (S_ISFIFO(mode) || S_ISSOCK(mode))
        return "it is a pipe or socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file";
    return "it is not a regular file";
}

std::string size_text(size_t bytes)
{
    constexpr size_t k_megabyte = size_t(1) << 20;
    if (bytes >= k_megabyte && bytes % k_megabyte == 0)
        return std::to_string(bytes / k_megabyte) + " MB";
    return std::to_string(bytes) + " bytes";
}

[[noreturn]] void refuse_size(const std::filesystem::path& file, size_t max_bytes)
{
    refuse("cannot read", file, "it is larger than " + size_text(max_bytes) + ", the most that is read from such a file");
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

// The permissions a replacing file takes: those of the file it replaces, else the usual ones for a
// new file. Throws when the name stands for something a file must not replace.
std::optional<mode_t> existing_mode(const std::filesystem::path& file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        fail("cannot write", file);
    }
    if (!S_ISREG(status.st_mode))
        refuse("cannot write", file, kind_of(status.st_mode));
    return status.st_mode & 07777;
}

// Writes the bytes to fd, sets its permissions and flushes it to the disk: the bytes must be
// there before a name moves to them, or a crash could leave the name on an empty file.
void fill(FileDescriptor& fd, std::span<const uint8_t> bytes, std::optional<mode_t> mode,
    const std::filesystem::path& file)
{
    write_all(fd, bytes, file);
    if ((mode && ::fchmod(fd.get(), *mode) != 0) || ::fsync(fd.get()) != 0)
        fail("cannot write", file);
}

// A name beside `file` that no one else uses.
std::filesystem::path sibling_name(const std::filesystem::path& file)
{
    static unsigned s_serial = 0;
    std::filesystem::path sibling = file;
    sibling += ".saving-" + std::to_string(::getpid()) + "-" + std::to_string(++s_serial);
    return sibling;
}

// Moves the name `from` over `file`; on failure removes `from`.
void rename_over(const std::filesystem::path& from, const std::filesystem::path& file)
{
    if (::rename(from.c_str(), file.c_str()) != 0) {
        int error = errno;
        ::unlink(from.c_str());
        errno = error;
        fail("cannot write", file);
    }
}

// The replace through a nameless file (O_TMPFILE). False when the file system has none, before
// anything was written.
bool replace_through_nameless_file(const std::filesystem::path& file, std::span<const uint8_t> bytes,
    std::optional<mode_t> mode)
{
    std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    FileDescriptor fd(open_nameless_file(folder, O_WRONLY, 0666));
    if (fd.get() < 0) {
        if (lacks_nameless_files(errno))
            return false;
        fail("cannot write", file);
    }
    fill(fd, bytes, mode, file);
    // A new file takes its name in one step; an existing one is replaced by a rename, from a name
    // the complete file holds only for that moment.
    if (!mode && name_nameless_file(fd.get(), file))
        return true;
    if (!mode && errno != EEXIST)
        fail("cannot write", file);
    std::filesystem::path sibling = sibling_name(file);
    if (!name_nameless_file(fd.get(), sibling))
        fail("cannot write", file);
    rename_over(sibling, file);
    return true;
}

// The replace through a named sibling, where the file system has no nameless files.
void replace_through_sibling(const std::filesystem::path& file, std::span<const uint8_t> bytes,
    std::optional<mode_t> mode)
{
    std::filesystem::path sibling = sibling_name(file);
    FileDescriptor fd(::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        fail("cannot write", file);
    try {
        fill(fd, bytes, mode, file);
        if (fd.close() != 0)
            fail("cannot write", file);
    } catch (...) {
        ::unlink(sibling.c_str());
        throw;
    }
    rename_over(sibling, file);
}

}

std::string path_for_message(const std::filesystem::path& file)
{
    return utf8_to_ansi(file.string());
}

std::vector<uint8_t> read_file_bytes(const std::filesystem::path& file, size_t max_bytes)
{
    // Non-blocking, so that opening a pipe nobody writes to returns at once and is refused below.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        fail("cannot open", file);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        fail("cannot read", file);
    if (!S_ISREG(status.st_mode))
        refuse("cannot read", file, kind_of(status.st_mode));
    if (static_cast<uint64_t>(status.st_size) > max_bytes)
        refuse_size(file, max_bytes);
    // The file may grow while it is read: one byte more than allowed is enough to know.
    std::vector<uint8_t> bytes(static_cast<size_t>(status.st_size) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > max_bytes)
                refuse_size(file, max_bytes);
            bytes.resize(std::min(max_bytes + 1, filled * 2));
        }
        ssize_t count = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            fail("cannot read", file);
        if (count == 0)
            break;
        filled += static_cast<size_t>(count);
    }
    bytes.resize(filled);
    return bytes;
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
    std::optional<mode_t> mode = existing_mode(file);
    if (!replace_through_nameless_file(file, bytes, mode))
        replace_through_sibling(file, bytes, mode);
}

}
