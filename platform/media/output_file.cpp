/*
 * Makes the file descriptor that written sound goes into and puts the result in its final place on
 * commit. The constructor chooses between two routes: writing in place through m_stream_fd or
 * replacing the path through m_fd. Every later step follows whichever route the constructor chose.
 * A named temporary file is registered with signal handlers while it exists. Signals are held
 * while such a name is made, moved or removed, so a kill cannot land between those steps.
 */
#include "platform/media/output_file.h"

#include "platform/base/error.h"
#include "platform/base/nameless_file.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tuvi::media {

namespace {

// The signals a user or a session ends a program with, which must not leave a temporary name.
constexpr std::array k_ending_signals { SIGINT, SIGTERM, SIGHUP };

// The named temporary file to remove when a signal ends the process; empty when there is none.
char g_named_temporary[PATH_MAX] = {};

void remove_named_temporary_and_end(int signal_number)
{
    if (g_named_temporary[0] != '\0')
        unlink(g_named_temporary);
    // Restores the default action and raises the signal again, so the process still ends by that
    // signal.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void watch_named_temporary(const std::string& name)
{
    std::snprintf(g_named_temporary, sizeof(g_named_temporary), "%s", name.c_str());
    for (int signal_number : k_ending_signals)
        std::signal(signal_number, remove_named_temporary_and_end);
}

void forget_named_temporary()
{
    for (int signal_number : k_ending_signals)
        std::signal(signal_number, SIG_DFL);
    g_named_temporary[0] = '\0';
}

// Holds the ending signals back while it lives, so that a name made for a moment is always
// moved or removed before the process can end.
class EndingSignalsHeld {
public:
    EndingSignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signal_number : k_ending_signals)
            sigaddset(&held, signal_number);
        // The old mask is kept so that the destructor restores it exactly, including any signals
        // held before.
        sigprocmask(SIG_BLOCK, &held, &m_previous);
    }
    ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &m_previous, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t m_previous {};
};

std::string folder_of(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent. For "out.wav" the folder is ".".
    return folder.empty() ? "." : folder.string();
}


}

OutputFile::OutputFile(const std::string& path)
    : m_path(path)
{
    struct stat status {};
    // For an existing path that is not a regular file, the constructor opens it without O_CREAT or
    // O_TRUNC. Output is written into it as it stands.
    if (path == "-") {
        m_stream_fd = STDOUT_FILENO;
    } else if (stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            throw base::Error("cannot write '" + path + "': it is a folder");
        m_existed = true;
        // The permission bits and the owner are kept to give the replacement.
        m_mode = status.st_mode & 07777;
        m_owner = status.st_uid;
        m_group = status.st_gid;
        if (!S_ISREG(status.st_mode)) {
            m_stream_fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
            if (m_stream_fd < 0)
                fail("cannot write");
        }
    }
    if (m_stream_fd >= 0)
        open_stream();
    else
        open_replacement();
}

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        close(m_fd);
    // m_named is still set only when commit did not move the file. A file without a name goes away
    // when its descriptor is closed.
    if (!m_named.empty()) {
        unlink(m_named.c_str());
        forget_named_temporary();
    }
    // Descriptors 0 to 2 stay open, so standard output is never closed.
    if (m_stream_fd > STDERR_FILENO)
        close(m_stream_fd);
}

void OutputFile::open_replacement()
{
    m_fd = base::open_nameless_file(folder_of(m_path), O_RDWR, 0666);
    if (m_fd < 0 && base::lacks_nameless_files(errno))
        open_named_replacement();
    if (m_fd < 0)
        fail("cannot write next to");
    if (m_existed) {
        fchmod(m_fd, m_mode);
        if (geteuid() == 0 && fchown(m_fd, m_owner, m_group) != 0)
            fail("cannot give the owner of");
    }
}

void OutputFile::open_named_replacement()
{
    EndingSignalsHeld held;
    // For "out.wav" and process 4242, the name is "out.wav.velotune-4242". O_EXCL fails rather
    // than reuse an existing file of that name.
    const std::string name = m_path + ".velotune-" + std::to_string(getpid());
    m_fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return;
    m_named = name;
    watch_named_temporary(name);
}

void OutputFile::open_stream()
{
    const char* folder = std::getenv("TMPDIR");
    // An unset or empty TMPDIR means /tmp. mkostemp replaces the six X's in `pattern` with the
    // name it made.
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/velotune-XXXXXX";
    m_fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0)
        throw base::Error("cannot make a temporary file for " + name_for_message(m_path) + " in "
                          + pattern + ": " + std::strerror(errno));
    // Unnamed at once: nothing is left behind, whatever ends the process.
    unlink(pattern.c_str());
}

void OutputFile::commit()
{
    if (m_stream_fd >= 0)
        copy_to_stream();
    else
        replace_path();
}

void OutputFile::replace_path()
{
    // The data reaches the disk before the new file replaces the old one.
    if (fdatasync(m_fd) != 0)
        fail("cannot write");
    EndingSignalsHeld held;
    if (!m_named.empty()) {
        if (rename(m_named.c_str(), m_path.c_str()) != 0)
            fail("cannot write");
        m_named.clear();
        forget_named_temporary();
        return;
    }
    const std::string name = m_path + ".velotune-" + std::to_string(getpid());
    // A file without a name is first linked under the temporary name and then moved over the path.
    // Signals stay held until both steps are done.
    if (!base::name_nameless_file(m_fd, name))
        fail("cannot write");
    if (rename(name.c_str(), m_path.c_str()) != 0) {
        // errno is saved around unlink, so fail reports why rename failed.
        const int error = errno;
        unlink(name.c_str());
        errno = error;
        fail("cannot write");
    }
}

void OutputFile::copy_to_stream()
{
    // Writing leaves the offset at the end, so the copy starts from the beginning again.
    if (lseek(m_fd, 0, SEEK_SET) != 0)
        fail("cannot write");
    std::array<char, 65536> buffer;
    for (ssize_t got; (got = read(m_fd, buffer.data(), buffer.size())) != 0;) {
        if (got < 0)
            fail("cannot write");
        // Loops over partial writes and retries after EINTR, until each chunk read is written in
        // full.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(m_stream_fd, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                fail("cannot write");
            done += put;
        }
    }
}

std::string OutputFile::name_for_message(const std::string& path)
{
    return path == "-" ? "standard output" : "'" + path + "'";
}

void OutputFile::fail(const std::string& what) const
{
    // Reads errno, so callers call this right after the failing call.
    throw base::Error(what + " " + name_for_message(m_path) + ": " + std::strerror(errno));
}

}
