/*
 * Opens a WAV file with libsndfile and accepts only little-endian 8- or 16-bit PCM. The data is
 * read as raw bytes, so it reaches media samples unconverted. The constructor records the format
 * fields and then lets check_format decide. seek and read work on the open handle. Every failure
 * throws base::Error naming the path.
 */
#include "platform/media/wav_reader.h"

#include "platform/base/error.h"

#include <sndfile.h>

namespace tuvi::media {

namespace {

// How a user would name the encoding of a file that cannot be read.
std::string describe_encoding(int format)
{
    // Only the subformat bits matter here. This runs only for formats bits_of rejected, so 8-bit
    // unsigned and 16-bit PCM never reach it.
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8: return "signed 8-bit PCM";
    case SF_FORMAT_PCM_24: return "24-bit PCM";
    case SF_FORMAT_PCM_32: return "32-bit PCM";
    case SF_FORMAT_FLOAT: return "32-bit float samples";
    case SF_FORMAT_DOUBLE: return "64-bit float samples";
    case SF_FORMAT_ULAW: return "u-law samples";
    case SF_FORMAT_ALAW: return "A-law samples";
    default: return "compressed or non-PCM samples";
    }
}

int bits_of(int format)
{
    // 0 marks an unsupported encoding, which check_format tests for.
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_16: return 16;
    default: return 0;
    }
}

}

WavReader::WavReader(const std::string& path)
    : m_path(path)
{
    SF_INFO info {};
    m_file = sf_open(path.c_str(), SFM_READ, &info);
    // With a null handle, sf_strerror gives the error of the last failed open.
    if (!m_file)
        throw base::Error("cannot read '" + path + "': " + sf_strerror(nullptr));
    m_format = info.format;
    m_channels = info.channels;
    m_bits_per_sample = bits_of(info.format);
    m_sample_rate = info.samplerate;
    m_frames = info.frames;
    // A throwing constructor runs no destructor, so the handle is closed here before the error
    // goes on.
    try {
        check_format();
    } catch (...) {
        sf_close(m_file);
        throw;
    }
}

WavReader::~WavReader()
{
    sf_close(m_file);
}

void WavReader::check_format() const
{
    // Both plain WAV and WAVEX containers are accepted.
    const int major = m_format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX)
        throw base::Error("'" + m_path
                          + "' is not a WAV file; only 8- and 16-bit PCM WAV files can be read");
    if (m_bits_per_sample == 0)
        throw base::Error("'" + m_path + "' holds " + describe_encoding(m_format)
                          + "; only 8- and 16-bit PCM WAV files can be read");
    // Big-endian bytes would not be the byte order PCM media samples carry.
    if ((m_format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG)
        throw base::Error("'" + m_path
                          + "' is a big-endian (RIFX) file; only little-endian WAV files can be read");
}

void WavReader::seek(std::int64_t frame)
{
    if (sf_seek(m_file, static_cast<sf_count_t>(frame), SEEK_SET) < 0)
        throw base::Error("cannot seek in '" + m_path + "': " + sf_strerror(m_file));
}

std::size_t WavReader::read(std::span<std::uint8_t> buffer)
{
    // Asks only for whole frames. With 4-byte frames, a 1002-byte buffer asks for 1000 bytes.
    const std::size_t whole = buffer.size() / frame_bytes() * frame_bytes();
    const sf_count_t got = sf_read_raw(m_file, buffer.data(), static_cast<sf_count_t>(whole));
    // The error state is checked instead of the count, because a short read at the end of the data
    // is not an error.
    if (sf_error(m_file) != SF_ERR_NO_ERROR)
        throw base::Error("cannot read '" + m_path + "': " + sf_strerror(m_file));
    // Cut to whole frames so the caller never sees a partial frame; 0 means the end.
    return static_cast<std::size_t>(got) / frame_bytes() * frame_bytes();
}

}
