#pragma once

// Reads a sound file that libsndfile can read (WAV, AIFF, FLAC, Ogg...) or standard input ("-")
// as the bytes the speed filter receives its media samples in: 8-bit unsigned or 16-bit signed
// little-endian samples, frames interleaved. 8-bit PCM stays 8-bit; every other encoding is read
// as 16-bit samples (floats scaled to full scale). Mono and stereo only. Used by stretch_file on
// velotune's only thread. Opening a file that is missing, unreadable, of no known format or with
// more than two channels throws tuvi::base::Error naming the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct sf_private_tag;

namespace tuvi::velotune {

class SoundReader {
public:
    explicit SoundReader(const std::string& path);
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    int channels() const { return m_channels; }
    // 8 or 16: the width of the samples read() gives.
    int bits_per_sample() const { return m_bits_per_sample; }
    int sample_rate() const { return m_sample_rate; }
    // Sample frames the file says it holds; unknown for a stream without a length.
    std::optional<std::int64_t> frames() const { return m_frames; }
    std::size_t frame_bytes() const { return static_cast<std::size_t>(m_channels * m_bits_per_sample / 8); }
    // The libsndfile format code of the input.
    int format() const { return m_format; }

    // Fills `buffer` with as many whole frames as it holds and the file still has; returns the
    // bytes read, 0 at the end of the data. 16-bit samples go straight into `buffer`, which is
    // therefore aligned for them (as the start of any allocation and whole frames after it are).
    std::size_t read(std::span<std::uint8_t> buffer);

private:
    void check_format() const;

    std::string m_path;
    int m_fd { -1 };
    sf_private_tag* m_file { nullptr };
    int m_format { 0 };
    int m_channels { 0 };
    int m_bits_per_sample { 16 };
    int m_sample_rate { 0 };
    std::optional<std::int64_t> m_frames;
    std::int64_t m_frames_read { 0 };
    // 8-bit samples as libsndfile gives them, kept across reads to avoid an allocation per buffer.
    std::vector<short> m_samples;
};

// How messages name a file: standard input and output by those names.
std::string file_name_for_message(const std::string& path, bool output);

// Refuses a sound that is neither mono nor stereo, the only sounds velotune handles, in both of
// its modes; `name` as file_name_for_message gives it.
void check_channels(int channels, const std::string& name);

// The speed filter's 8-bit samples, from and to libsndfile's 16-bit samples (an 8-bit sample is
// the high byte of a 16-bit one, so the round trip is exact). Its 16-bit samples are libsndfile's
// shorts as they are.
void samples_to_eight_bit(std::span<const short> samples, std::uint8_t* bytes);
void eight_bit_to_samples(std::span<const std::uint8_t> bytes, short* samples);

}
