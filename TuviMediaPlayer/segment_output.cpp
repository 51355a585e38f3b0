#include "TuviMediaPlayer/segment_output.h"

#include "platform/base/error.h"
#include "platform/base/file_bytes.h"
#include "platform/base/nameless_file.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavformat/version.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tuvi::mediaplayer {

namespace {

// The muxer's write buffer: large enough that a write is one system call per few packets.
constexpr int k_io_buffer_bytes = 64 * 1024;
// How many "STEM (N)" names publish() tries before it gives up on a crowded folder.
constexpr int k_max_name_tries = 1000;

}

struct SegmentOutputIo {
    // FFmpeg 6.1 made the written bytes const.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
    static int write(void* self, const uint8_t* bytes, int size)
#else
    static int write(void* self, uint8_t* bytes, int size)
#endif
    {
        return static_cast<SegmentOutput*>(self)->write(bytes, size);
    }
    static int64_t seek(void* self, int64_t offset, int whence)
    {
        return static_cast<SegmentOutput*>(self)->seek(offset, whence);
    }
};

SegmentOutput::SegmentOutput(const std::filesystem::path& folder)
    : m_folder(folder)
{
    m_fd = base::open_nameless_file(folder, O_RDWR, 0644);
    if (m_fd < 0 && base::lacks_nameless_files(errno)) {
        static std::atomic<unsigned> s_serial { 0 };
        m_hidden = folder / (".segment.recording-" + std::to_string(::getpid()) + "-" + std::to_string(++s_serial));
        m_fd = ::open(m_hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // Cleared so nothing later unlinks a name this output did not create.
        if (m_fd < 0)
            m_hidden.clear();
    }
    if (m_fd < 0)
        fail("cannot make a file in", errno);
    auto* buffer = static_cast<unsigned char*>(av_malloc(k_io_buffer_bytes));
    m_io = buffer ? avio_alloc_context(buffer, k_io_buffer_bytes, 1, this, nullptr, &SegmentOutputIo::write,
                        &SegmentOutputIo::seek)
                  : nullptr;
    if (!m_io) {
        av_free(buffer);
        ::close(m_fd);
        if (!m_hidden.empty())
            ::unlink(m_hidden.c_str());
        throw base::Error("out of memory recording into " + base::path_for_message(folder));
    }
}

SegmentOutput::~SegmentOutput()
{
    // The buffer is freed through the context rather than the first pointer, since FFmpeg may have
    // replaced it, and avio_context_free does not free it.
    av_freep(&m_io->buffer);
    avio_context_free(&m_io);
    ::close(m_fd);
    if (!m_hidden.empty())
        ::unlink(m_hidden.c_str());
}

int SegmentOutput::write(const uint8_t* bytes, int size)
{
    // Loops over short writes and EINTR until every byte is down. The first errno is kept so the
    // recorder can tell a full disk from other failures.
    for (int done = 0; done < size;) {
        ssize_t put = ::write(m_fd, bytes + done, static_cast<size_t>(size - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            if (m_write_error == 0)
                m_write_error = errno;
            return AVERROR(errno);
        }
        done += static_cast<int>(put);
    }
    return size;
}

int64_t SegmentOutput::seek(int64_t offset, int whence)
{
    if (whence == AVSEEK_SIZE) {
        struct stat status {};
        return ::fstat(m_fd, &status) == 0 ? status.st_size : AVERROR(errno);
    }
    // AVSEEK_FORCE is only a hint to FFmpeg and is masked off before lseek.
    off_t at = ::lseek(m_fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

std::filesystem::path SegmentOutput::publish(const std::string& stem, const std::string& extension)
{
    // Flushing first pushes the buffered tail through write(), so an error there is caught by the
    // check below. fdatasync then puts the bytes on disk before any name shows them.
    avio_flush(m_io);
    if (m_write_error != 0)
        fail("cannot write into", m_write_error);
    if (::fdatasync(m_fd) != 0)
        fail("cannot write into", errno);
    for (int attempt = 1; attempt <= k_max_name_tries; ++attempt) {
        // E.g. stem "lec" and extension "mp3" try lec.mp3, then lec (2).mp3, then lec (3).mp3.
        std::string name = attempt == 1 ? stem : stem + " (" + std::to_string(attempt) + ")";
        std::filesystem::path file = m_folder / (name + "." + extension);
        if (link_as(file)) {
            // The published link now holds the file. Unlinking the hidden name and clearing it
            // keeps the destructor from removing anything.
            if (!m_hidden.empty()) {
                ::unlink(m_hidden.c_str());
                m_hidden.clear();
            }
            return file;
        }
        if (errno != EEXIST)
            fail("cannot name the recording in", errno);
    }
    fail("cannot name the recording in", EEXIST);
}

// Never over an existing name: linkat and link both refuse one with EEXIST.
bool SegmentOutput::link_as(const std::filesystem::path& name) const
{
    if (!m_hidden.empty())
        return ::link(m_hidden.c_str(), name.c_str()) == 0;
    return base::name_nameless_file(m_fd, name);
}

void SegmentOutput::fail(const std::string& action, int error) const
{
    throw base::Error(action + " " + base::path_for_message(m_folder) + ": " + std::strerror(error));
}

}
