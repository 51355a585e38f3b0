#pragma once

// Reads the PCM data of an 8- or 16-bit WAV file as the bytes the file holds (8-bit unsigned,
// 16-bit signed little-endian, frames interleaved), the form PCM media samples carry. Used by one
// thread at a time: velotune's, or the streaming thread of the WAV source filter. Opening a file
// that is missing, unreadable or in any other format throws tuvi::base::Error naming the file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct sf_private_tag;

namespace tuvi::media {

class WavReader {
public:
    explicit WavReader(const std::string& path);
    ~WavReader();
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    int channels() const { return m_channels; }
    int bits_per_sample() const { return m_bits_per_sample; }
    int sample_rate() const { return m_sample_rate; }
    std::int64_t frames() const { return m_frames; }
    std::size_t frame_bytes() const
    {
        return static_cast<std::size_t>(m_channels * m_bits_per_sample / 8);
    }
    // The libsndfile format code, for writing a file of the same kind.
    int format() const { return m_format; }

    // Makes `frame` (from 0, at most frames()) the next frame read.
    void seek(std::int64_t frame);
    // Fills `buffer` with as many whole frames as it holds and the file still has; returns the
    // bytes read, 0 at the end of the data.
    std::size_t read(std::span<std::uint8_t> buffer);

private:
    void check_format() const;

    std::string m_path;
    sf_private_tag* m_file { nullptr };
    int m_format { 0 };
    int m_channels { 0 };
    int m_bits_per_sample { 0 };
    int m_sample_rate { 0 };
    // Sample frames in the file.
    std::int64_t m_frames { 0 };
};

}
