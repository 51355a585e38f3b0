#pragma once

// What flows on a pin connection: the type of the media (major type, subtype), whether its samples
// have a fixed size, and a format block whose meaning the format type names. PCM audio carries a
// WAVEFORMATEX block. Pins, filters and samples copy media types by value; any thread.

#include "platform/com/guid.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tuvi::media {

using com::Guid;
using com::guid;

// The platform's identifiers, so that a registered filter means the same on every machine.
inline constexpr Guid MEDIATYPE_Audio = guid("{73647561-0000-0010-8000-00AA00389B71}");
inline constexpr Guid MEDIATYPE_Video = guid("{73646976-0000-0010-8000-00AA00389B71}");
inline constexpr Guid MEDIASUBTYPE_PCM = guid("{00000001-0000-0010-8000-00AA00389B71}");
inline constexpr Guid FORMAT_WaveFormatEx = guid("{05589F81-C356-11CE-BF01-00AA0055595A}");
inline constexpr Guid FORMAT_None = guid("{0F6417D6-C318-11D0-A43F-00A0C9223196}");

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// The wave format block, field for field as it lies in the format bytes (little-endian, packed,
// 18 bytes).
struct WAVEFORMATEX {
    std::uint16_t wFormatTag { 0 };
    std::uint16_t nChannels { 0 };
    std::uint32_t nSamplesPerSec { 0 };
    std::uint32_t nAvgBytesPerSec { 0 };
    std::uint16_t nBlockAlign { 0 };
    std::uint16_t wBitsPerSample { 0 };
    // Bytes of extra format information after these fields.
    std::uint16_t cbSize { 0 };
};

// Size of WAVEFORMATEX in the format bytes.
inline constexpr std::size_t k_wave_format_size = 18;

struct MediaType {
    Guid majortype;
    Guid subtype;
    bool bFixedSizeSamples { false };
    bool bTemporalCompression { false };
    // Bytes per sample when the samples have a fixed size, else 0.
    std::uint32_t lSampleSize { 0 };
    Guid formattype;
    std::vector<std::uint8_t> format;

    // Same major type, subtype, format type and format bytes; the sample-size fields do not count.
    friend bool operator==(const MediaType& a, const MediaType& b);
};

// Uncompressed PCM audio: fixed-size samples of one frame each, a WAVEFORMATEX block.
MediaType pcm_media_type(int channels, int samples_per_second, int bits_per_sample);

// The wave format block of a type whose format type is FORMAT_WaveFormatEx and whose format bytes
// hold at least the block; nothing otherwise.
std::optional<WAVEFORMATEX> wave_format_of(const MediaType& type);

std::vector<std::uint8_t> format_bytes(const WAVEFORMATEX& format);

}
