#include "tools/velotune/sound_writer.h"

#include "platform/base/error.h"
#include "tools/velotune/sound_reader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sndfile.h>

namespace tuvi::velotune {

namespace {

// Extensions in common use that libsndfile's own list spells otherwise.
constexpr std::pair<const char*, const char*> k_extension_aliases[] = {
    { "aif", "aiff" },
    { "oga", "ogg" },
    { "opus", "ogg" },
};

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string extension_of(const std::string& path)
{
    std::string extension = lower(std::filesystem::path(path).extension().string());
    if (!extension.empty())
        extension.erase(0, 1);
    for (const auto& [alias, listed] : k_extension_aliases)
        if (extension == alias)
            return listed;
    return extension;
}

// The major format libsndfile lists under the extension; WAV for none.
int major_format_for(const std::string& path)
{
    const std::string extension = extension_of(path);
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
    for (int i = 0; i < count && path != "-"; ++i) {
        SF_FORMAT_INFO info {};
        info.format = i;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof(info));
        if (info.extension && extension == info.extension)
            return info.format;
    }
    return SF_FORMAT_WAV;
}

}

int output_format_for(const std::string& path, int channels, int bits_per_sample, int sample_rate)
{
    const int major = major_format_for(path);
    const int eight_bit = major == SF_FORMAT_WAV ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
    // In order of preference: the samples' own width, then what formats without it use.
    const int codings[] = { bits_per_sample == 8 ? eight_bit : SF_FORMAT_PCM_16, SF_FORMAT_PCM_16,
        SF_FORMAT_VORBIS, SF_FORMAT_OPUS, SF_FORMAT_MPEG_LAYER_III };
    for (const int coding : codings) {
        SF_INFO info {};
        info.format = major | coding;
        info.channels = channels;
        info.samplerate = sample_rate;
        if (sf_format_check(&info))
            return info.format;
    }
    return 0;
}

SoundWriter::SoundWriter(const std::string& path, int channels, int bits_per_sample, int sample_rate)
    : m_output(path)
    , m_channels(channels)
    , m_bits_per_sample(bits_per_sample)
    , m_format(output_format_for(path, channels, bits_per_sample, sample_rate))
{
    if (m_format == 0)
        throw base::Error("cannot write " + file_name_for_message(path, true) + ": its format cannot hold "
                          + std::to_string(channels) + " channels at " + std::to_string(sample_rate)
                          + " Hz; choose another extension");
    SF_INFO info {};
    info.format = m_format;
    info.channels = channels;
    info.samplerate = sample_rate;
    m_file = sf_open_fd(m_output.fd(), SFM_WRITE, &info, SF_FALSE);
    if (!m_file)
        throw base::Error("cannot write " + describe() + ": " + sf_strerror(nullptr));
}

SoundWriter::~SoundWriter()
{
    if (m_file)
        sf_close(m_file);
}

std::string SoundWriter::describe() const { return file_name_for_message(m_output.path(), true); }

void SoundWriter::write(std::span<const std::uint8_t> bytes)
{
    const std::size_t samples = bytes.size() / static_cast<std::size_t>(m_bits_per_sample / 8);
    // 16-bit samples go to libsndfile straight from the caller's buffer, sparing a copy.
    const short* given = reinterpret_cast<const short*>(bytes.data());
    if (m_bits_per_sample == 8) {
        m_samples.resize(samples);
        eight_bit_to_samples(bytes, m_samples.data());
        given = m_samples.data();
    }
    const auto frames = static_cast<sf_count_t>(samples / static_cast<std::size_t>(m_channels));
    if (sf_writef_short(m_file, given, frames) != frames)
        throw base::Error("cannot write " + describe() + ": " + sf_strerror(m_file));
}

void SoundWriter::commit()
{
    const int closed = sf_close(m_file);
    m_file = nullptr;
    if (closed != SF_ERR_NO_ERROR)
        throw base::Error("cannot write " + describe() + ": " + sf_error_number(closed));
    m_output.commit();
}

}
