#include "platform/media/wav_writer.h"

#include "platform/base/error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

namespace tuvi::media {

namespace {

std::string system_error()
{
    return std::strerror(errno);
}

}

WavWriter::WavWriter(const std::string& path, int format, int channels, int sample_rate)
    : m_path(path)
    , m_temporary_path(path + ".partial-" + std::to_string(getpid()))
{
    // Created exclusively and with the usual permissions, so the renamed file looks like any other.
    m_fd = open(m_temporary_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0)
        throw base::Error("cannot write next to '" + path + "': " + system_error());
    SF_INFO info {};
    info.format = format;
    info.channels = channels;
    info.samplerate = sample_rate;
    m_file = sf_open_fd(m_fd, SFM_WRITE, &info, SF_FALSE);
    if (!m_file) {
        const std::string reason = sf_strerror(nullptr);
        discard();
        throw base::Error("cannot write '" + path + "': " + reason);
    }
}

WavWriter::~WavWriter()
{
    if (!m_committed)
        discard();
}

void WavWriter::discard()
{
    if (m_file)
        sf_close(m_file);
    if (m_fd >= 0)
        close(m_fd);
    unlink(m_temporary_path.c_str());
}

void WavWriter::write(std::span<const std::uint8_t> bytes)
{
    const auto size = static_cast<sf_count_t>(bytes.size());
    if (sf_write_raw(m_file, bytes.data(), size) != size)
        throw base::Error("cannot write '" + m_path + "': " + sf_strerror(m_file));
}

void WavWriter::commit()
{
    const int closed = sf_close(m_file);
    m_file = nullptr;
    if (closed != SF_ERR_NO_ERROR)
        throw base::Error("cannot write '" + m_path + "': " + sf_error_number(closed));
    const int close_result = close(m_fd);
    m_fd = -1;
    if (close_result != 0)
        throw base::Error("cannot write '" + m_path + "': " + system_error());
    if (std::rename(m_temporary_path.c_str(), m_path.c_str()) != 0)
        throw base::Error("cannot write '" + m_path + "': " + system_error());
    m_committed = true;
}

}
