#include "tools/velotune/sound_reader.h"

#include "platform/base/error.h"
#include "platform/media/output_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tuvi::velotune {

namespace {

// A 16-bit sample of the filter's bytes is a short as this machine stores it.
static_assert(std::endian::native == std::endian::little, "the filter's 16-bit samples are little-endian");

bool is_8_bit_pcm(int format)
{
    const int encoding = format & SF_FORMAT_SUBMASK;
    return encoding == SF_FORMAT_PCM_U8 || encoding == SF_FORMAT_PCM_S8;
}

bool is_integer_pcm(int format)
{
    const int encoding = format & SF_FORMAT_SUBMASK;
    return is_8_bit_pcm(format) || encoding == SF_FORMAT_PCM_16 || encoding == SF_FORMAT_PCM_24
        || encoding == SF_FORMAT_PCM_32;
}

// Standard input, or the file opened for reading; a folder is refused, as libsndfile would take
// it for an empty stream.
int open_input(const std::string& path)
{
    if (path == "-")
        return STDIN_FILENO;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw base::Error("cannot read '" + path + "': " + std::strerror(errno));
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(fd);
        throw base::Error("cannot read '" + path + "': it is a folder");
    }
    return fd;
}

}

std::string file_name_for_message(const std::string& path, bool output)
{
    if (output)
        return media::OutputFile::name_for_message(path);
    return path == "-" ? "standard input" : "'" + path + "'";
}

void check_channels(int channels, const std::string& name)
{
    if (channels != 1 && channels != 2)
        throw base::Error(name + " has " + std::to_string(channels)
                          + " channels; velotune handles mono and stereo only");
}

SoundReader::SoundReader(const std::string& path)
    : m_path(path)
    , m_fd(open_input(path))
{
    SF_INFO info {};
    m_file = sf_open_fd(m_fd, SFM_READ, &info, SF_FALSE);
    if (!m_file) {
        const std::string reason = sf_strerror(nullptr);
        if (m_fd != STDIN_FILENO)
            close(m_fd);
        throw base::Error("cannot read " + file_name_for_message(path, false) + ": " + reason);
    }
    m_format = info.format;
    m_channels = info.channels;
    m_bits_per_sample = is_8_bit_pcm(info.format) ? 8 : 16;
    m_sample_rate = info.samplerate;
    if (info.frames >= 0 && info.frames < SF_COUNT_MAX)
        m_frames = info.frames;
    // Floating-point data (float and double samples, Vorbis, Opus) holds -1.0..1.0; read as
    // integers it is to fill the integer range. libsndfile finds the scale by decoding the whole
    // file once more, which integer PCM, read exactly as it is, does not need.
    if (!is_integer_pcm(info.format))
        sf_command(m_file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    try {
        check_format();
    } catch (...) {
        sf_close(m_file);
        if (m_fd != STDIN_FILENO)
            close(m_fd);
        throw;
    }
}

SoundReader::~SoundReader()
{
    sf_close(m_file);
    if (m_fd != STDIN_FILENO)
        close(m_fd);
}

void SoundReader::check_format() const
{
    check_channels(m_channels, file_name_for_message(m_path, false));
    if (m_sample_rate <= 0)
        throw base::Error(file_name_for_message(m_path, false) + " declares no sample rate");
}

std::size_t SoundReader::read(std::span<std::uint8_t> buffer)
{
    std::size_t frames = buffer.size() / frame_bytes();
    // libsndfile zero-fills a request past the end of the file: the part past it, and at the end
    // the whole request. Asking for no more than is left spares the caller's memory that pass.
    if (m_frames)
        frames = std::min(frames, static_cast<std::size_t>(*m_frames - m_frames_read));
    if (frames == 0)
        return 0;
    const auto samples_wanted = frames * static_cast<std::size_t>(m_channels);
    if (m_bits_per_sample == 8)
        m_samples.resize(samples_wanted);
    // libsndfile is handed memory as shorts either way; reading 16-bit samples straight into the
    // caller's buffer spares a copy of the whole file.
    short* samples = m_bits_per_sample == 8 ? m_samples.data() : reinterpret_cast<short*>(buffer.data());
    const sf_count_t got = sf_readf_short(m_file, samples, static_cast<sf_count_t>(frames));
    if (sf_error(m_file) != SF_ERR_NO_ERROR)
        throw base::Error("cannot read " + file_name_for_message(m_path, false) + ": " + sf_strerror(m_file));
    m_frames_read += got;
    if (m_bits_per_sample == 8)
        samples_to_eight_bit(std::span(m_samples).first(static_cast<std::size_t>(got) * static_cast<std::size_t>(m_channels)), buffer.data());
    return static_cast<std::size_t>(got) * frame_bytes();
}

void samples_to_eight_bit(std::span<const short> samples, std::uint8_t* bytes)
{
    for (const short sample : samples)
        *bytes++ = static_cast<std::uint8_t>((static_cast<std::uint16_t>(sample) >> 8) ^ 0x80);
}

void eight_bit_to_samples(std::span<const std::uint8_t> bytes, short* samples)
{
    for (const std::uint8_t byte : bytes)
        *samples++ = static_cast<short>(static_cast<std::uint16_t>((byte ^ 0x80) << 8));
}

}
