#pragma once

// What the velotune tests share: a folder per test, sound files made and read with libsndfile,
// and the velotune program run as a user runs it.

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tuvi::test {

// A fresh directory per test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    std::vector<std::string> names() const;

private:
    std::filesystem::path m_path;
};

// A tone with a second, quieter partial, written from 16-bit samples in any libsndfile format.
void write_tone(const std::filesystem::path& path, int format, int channels, std::size_t frames,
    int sample_rate = 44100);

struct Sound {
    int format { 0 };
    int channels { 0 };
    int sample_rate { 0 };
    std::int64_t frames { 0 };
    // The samples as 16-bit values, as libsndfile reads them (floats scaled to full scale).
    std::vector<short> samples;
};

Sound read_sound(const std::filesystem::path& path);
Sound read_sound_bytes(const std::string& bytes);

// The samples in the bytes the speed filter's routine takes (8-bit unsigned or 16-bit LE).
std::vector<std::uint8_t> filter_bytes(const Sound& sound, int bits);

// The file's bytes.
std::string slurp(const std::filesystem::path& path);

struct Outcome {
    int status { -1 };
    std::string out;
    std::string err;
    // The process's peak memory, in KiB.
    long max_rss_kib { 0 };
};

// Runs the velotune program with `arguments`; standard input from `input` when given, else empty.
Outcome run_velotune(const std::vector<std::string>& arguments,
    const std::optional<std::filesystem::path>& input = std::nullopt);

inline constexpr int k_wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
inline constexpr int k_wav8 = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;

}
