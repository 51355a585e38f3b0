/*
 * Gives the velotune tests folders, sound files and runs of the program. TempDir creates a unique
 * folder with mkdtemp and removes it recursively when destroyed, and names lists the folder's
 * entries in sorted order. write_tone writes a sine mix through libsndfile. read_sound and
 * read_sound_bytes both hand an open SNDFILE to read_open; read_sound_bytes does it through
 * virtual I/O callbacks that move a cursor over an in-memory string. run_velotune spawns the
 * program with its outputs sent to files in a private TempDir, waits with wait4 for the exit
 * status and peak memory, then reads the files back.
 */
#include "tests/tools/velotune/velotune_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;

namespace tuvi::test {

TempDir::TempDir()
{
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string.
    std::string pattern = (fs::temp_directory_path() / "velotune-test-XXXXXX").string();
    m_path = mkdtemp(pattern.data());
}

// Removes the folder together with everything left in it, including whatever velotune wrote there.
TempDir::~TempDir() { fs::remove_all(m_path); }

std::vector<std::string> TempDir::names() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    // Sorted because directory order is unspecified, while tests compare whole name lists.
    std::sort(names.begin(), names.end());
    return names;
}

void write_tone(const fs::path& path, int format, int channels, std::size_t frames, int sample_rate)
{
    SF_INFO info {};
    info.format = format;
    info.channels = channels;
    info.samplerate = sample_rate;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<short> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Samples are interleaved: sample i is channel i % channels of frame i / channels, and t
        // is that frame's time in seconds.
        const double t = static_cast<double>(i / channels) / sample_rate;
        // The second partial is 1100 Hz on channel 0, 1300 Hz on channel 1 and 1500 Hz on channel
        // 2, so the channels differ from one another.
        const double partial = 1100 + 200 * static_cast<double>(i % channels);
        // Peaks stay within 12000 + 3000 = 15000, inside the range of a short.
        samples[i] = static_cast<short>(12000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * partial * t));
    }
    ASSERT_EQ(sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size())),
        static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

namespace {

Sound read_open(SNDFILE* file, const SF_INFO& info)
{
    Sound sound { info.format, info.channels, info.samplerate, info.frames, {} };
    sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    sound.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    EXPECT_EQ(sf_readf_short(file, sound.samples.data(), info.frames), info.frames);
    // Closes the file it was given, so callers must not use that handle afterwards.
    sf_close(file);
    return sound;
}

struct MemoryFile {
    // A reference: the string must outlive the SNDFILE, and read_sound_bytes meets this by closing
    // the file before it returns.
    const std::string& bytes;
    sf_count_t at { 0 };
};

sf_vio_get_filelen memory_length = [](void* data) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(data)->bytes.size());
};
sf_vio_seek memory_seek = [](sf_count_t offset, int whence, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    const sf_count_t size = static_cast<sf_count_t>(file->bytes.size());
    // A whence of SEEK_SET or SEEK_CUR is used as given, and anything else is treated as SEEK_END;
    // the result is clamped to [0, size]. For example, with size 100 and the cursor at 90,
    // SEEK_CUR +20 ends at 100.
    file->at = std::clamp<sf_count_t>(whence == SEEK_SET ? offset : whence == SEEK_CUR ? file->at + offset : size + offset,
        0, size);
    return file->at;
};
sf_vio_read memory_read = [](void* out, sf_count_t count, void* data) {
    auto* file = static_cast<MemoryFile*>(data);
    // Never copies past the end of the string; at the end it returns 0.
    const sf_count_t got = std::min<sf_count_t>(count, static_cast<sf_count_t>(file->bytes.size()) - file->at);
    std::copy_n(file->bytes.data() + file->at, got, static_cast<char*>(out));
    file->at += got;
    return got;
};
sf_vio_tell memory_tell = [](void* data) { return static_cast<MemoryFile*>(data)->at; };

}

Sound read_sound(const fs::path& path)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    return file ? read_open(file, info) : Sound {};
}

Sound read_sound_bytes(const std::string& bytes)
{
    // There is no write callback, since the file is only opened for reading.
    SF_VIRTUAL_IO io { memory_length, memory_seek, memory_read, nullptr, memory_tell };
    MemoryFile memory { bytes };
    SF_INFO info {};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    return file ? read_open(file, info) : Sound {};
}

std::vector<std::uint8_t> filter_bytes(const Sound& sound, int bits)
{
    std::vector<std::uint8_t> bytes;
    for (const short sample : sound.samples) {
        const auto value = static_cast<std::uint16_t>(sample);
        if (bits == 8) {
            bytes.push_back(static_cast<std::uint8_t>((value >> 8) ^ 0x80));
        } else {
            bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        }
    }
    return bytes;
}

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Outcome run_velotune(const std::vector<std::string>& arguments, const std::optional<fs::path>& input)
{
    TempDir capture;
    const std::string out_path = (capture / "out").string();
    const std::string err_path = (capture / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without an input, standard input is /dev/null, so reading '-' sees an empty stream.
    posix_spawn_file_actions_addopen(&actions, 0, input ? input->c_str() : "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> words { VELOTUNE_PROGRAM };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome outcome;
    // If the spawn fails, status stays -1 and out and err come from empty or missing files.
    if (posix_spawn(&pid, VELOTUNE_PROGRAM, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage {};
        wait4(pid, &status, 0, &usage);
        // The status is -1 when velotune was ended by a signal rather than by exiting.
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.max_rss_kib = usage.ru_maxrss;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The files are read here, before `capture` removes them on return.
    outcome.out = slurp(out_path);
    outcome.err = slurp(err_path);
    return outcome;
}

}
