#include "platform/media/wav_writer.h"

#include "platform/base/error.h"

#include <sndfile.h>

namespace tuvi::media {

WavWriter::WavWriter(const std::string& path, int format, int channels, int sample_rate)
    : m_output(path)
{
    SF_INFO info {};
    info.format = format;
    info.channels = channels;
    info.samplerate = sample_rate;
    m_file = sf_open_fd(m_output.fd(), SFM_WRITE, &info, SF_FALSE);
    if (!m_file)
        throw base::Error("cannot write " + OutputFile::name_for_message(path) + ": " + sf_strerror(nullptr));
}

WavWriter::~WavWriter()
{
    if (m_file)
        sf_close(m_file);
}

void WavWriter::write(std::span<const std::uint8_t> bytes)
{
    const auto size = static_cast<sf_count_t>(bytes.size());
    if (sf_write_raw(m_file, bytes.data(), size) != size)
        throw base::Error("cannot write " + OutputFile::name_for_message(m_output.path()) + ": " + sf_strerror(m_file));
}

void WavWriter::commit()
{
    const int closed = sf_close(m_file);
    m_file = nullptr;
    if (closed != SF_ERR_NO_ERROR)
        throw base::Error("cannot write " + OutputFile::name_for_message(m_output.path()) + ": "
                          + sf_error_number(closed));
    m_output.commit();
}

}
