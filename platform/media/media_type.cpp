/*
 * Builds and reads media types, in particular the PCM audio type and its WAVEFORMATEX format
 * block. Writing and reading go field by field through put and take, which advance a byte offset.
 * Because of this, the stored block is the packed 18 bytes, not the struct's in-memory layout,
 * which may include padding.
 */
#include "platform/media/media_type.h"

#include <bit>
#include <cstring>

namespace tuvi::media {

namespace {

// memcpy keeps native byte order, so the bytes match the little-endian block only on such
// machines.
static_assert(std::endian::native == std::endian::little, "format blocks are little-endian");

template <typename Field>
void put(std::vector<std::uint8_t>& bytes, std::size_t& at, Field value)
{
    // The caller sizes `bytes` beforehand; put does not grow it, so `at` plus the field size must
    // stay within it.
    std::memcpy(bytes.data() + at, &value, sizeof value);
    at += sizeof value;
}

template <typename Field>
void take(const std::vector<std::uint8_t>& bytes, std::size_t& at, Field& value)
{
    std::memcpy(&value, bytes.data() + at, sizeof value);
    at += sizeof value;
}

}

bool operator==(const MediaType& a, const MediaType& b)
{
    // The format vectors must match in length and content. bFixedSizeSamples, bTemporalCompression
    // and lSampleSize are not compared.
    return a.majortype == b.majortype && a.subtype == b.subtype && a.formattype == b.formattype
        && a.format == b.format;
}

std::vector<std::uint8_t> format_bytes(const WAVEFORMATEX& format)
{
    std::vector<std::uint8_t> bytes(k_wave_format_size);
    std::size_t at = 0;
    put(bytes, at, format.wFormatTag);
    put(bytes, at, format.nChannels);
    put(bytes, at, format.nSamplesPerSec);
    put(bytes, at, format.nAvgBytesPerSec);
    put(bytes, at, format.nBlockAlign);
    put(bytes, at, format.wBitsPerSample);
    put(bytes, at, format.cbSize);
    return bytes;
}

std::optional<WAVEFORMATEX> wave_format_of(const MediaType& type)
{
    // A shorter block gives nothing. Bytes past the first 18, such as extra information that
    // cbSize counts, are not read.
    if (type.formattype != FORMAT_WaveFormatEx || type.format.size() < k_wave_format_size)
        return std::nullopt;
    WAVEFORMATEX format;
    std::size_t at = 0;
    take(type.format, at, format.wFormatTag);
    take(type.format, at, format.nChannels);
    take(type.format, at, format.nSamplesPerSec);
    take(type.format, at, format.nAvgBytesPerSec);
    take(type.format, at, format.nBlockAlign);
    take(type.format, at, format.wBitsPerSample);
    take(type.format, at, format.cbSize);
    return format;
}

MediaType pcm_media_type(int channels, int samples_per_second, int bits_per_sample)
{
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<std::uint16_t>(channels);
    format.nSamplesPerSec = static_cast<std::uint32_t>(samples_per_second);
    // For example, 2 channels at 16 bits give a block of 4 bytes. At 44100 samples per second this
    // makes 176400 bytes per second, and each sample holds one frame of 4 bytes. cbSize stays 0.
    format.nBlockAlign = static_cast<std::uint16_t>(channels * bits_per_sample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.wBitsPerSample = static_cast<std::uint16_t>(bits_per_sample);
    MediaType type;
    type.majortype = MEDIATYPE_Audio;
    type.subtype = MEDIASUBTYPE_PCM;
    type.bFixedSizeSamples = true;
    type.lSampleSize = format.nBlockAlign;
    type.formattype = FORMAT_WaveFormatEx;
    type.format = format_bytes(format);
    return type;
}

}
