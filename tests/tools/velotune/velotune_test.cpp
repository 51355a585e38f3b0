#include "speedfilter/time_scale_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sndfile.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;
using tuvi::timescale::StretchResult;
using tuvi::timescale::TimeScaleState;

extern char** environ;

namespace {

// A fresh directory per test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "velotune-test-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(m_path); }
    fs::path operator/(const std::string& name) const { return m_path / name; }
    std::vector<std::string> names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path m_path;
};

struct Wav {
    int format { 0 };
    int channels { 0 };
    int sample_rate { 0 };
    // The data as the file holds it.
    std::vector<std::uint8_t> data;
};

// A tone with a second, quieter partial, full scale 1.0, written in any libsndfile format.
void write_tone(const fs::path& path, int format, int channels, std::size_t frames,
                int sample_rate = 44100)
{
    SF_INFO info {};
    info.format = format;
    info.channels = channels;
    info.samplerate = sample_rate;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<short> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i / channels) / sample_rate;
        const double partial = 1100 + 200 * static_cast<double>(i % channels);
        samples[i] = static_cast<short>(12000 * std::sin(2 * M_PI * 440 * t)
                                        + 3000 * std::sin(2 * M_PI * partial * t));
    }
    ASSERT_EQ(sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size())),
              static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

Wav read_wav(const fs::path& path)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (!file)
        return {};
    Wav wav { info.format, info.channels, info.samplerate, {} };
    const int sample_bytes = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8 ? 1 : 2;
    const auto bytes = static_cast<sf_count_t>(info.frames * info.channels * sample_bytes);
    wav.data.resize(static_cast<std::size_t>(bytes));
    EXPECT_EQ(sf_read_raw(file, wav.data.data(), bytes), bytes);
    sf_close(file);
    return wav;
}

struct Outcome {
    int status { -1 };
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the velotune program with `arguments`, standard output and error captured.
Outcome run_velotune(const std::vector<std::string>& arguments)
{
    TempDir capture;
    const std::string out_path = (capture / "out").string();
    const std::string err_path = (capture / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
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
    if (posix_spawn(&pid, VELOTUNE_PROGRAM, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = slurp(out_path);
    outcome.err = slurp(err_path);
    return outcome;
}

// What velotune must write: the file's data fed through one state in buffers of buffer_frames.
std::vector<std::uint8_t> stretched(const Wav& wav, double rate, std::size_t buffer_frames)
{
    const int bits = (wav.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8 ? 8 : 16;
    const std::size_t frame_bytes = static_cast<std::size_t>(wav.channels * bits / 8);
    TimeScaleState state;
    state.SetRate(rate);
    std::vector<std::uint8_t> result;
    std::vector<std::uint8_t> output(state.output_frames_needed(buffer_frames) * frame_bytes);
    for (std::size_t at = 0; at < wav.data.size(); at += buffer_frames * frame_bytes) {
        const std::size_t size = std::min(buffer_frames * frame_bytes, wav.data.size() - at);
        const auto input = std::span(wav.data).subspan(at, size);
        const auto stretch = state.StretchSamples(wav.channels, bits, input, output);
        if (stretch.result == StretchResult::Unchanged)
            result.insert(result.end(), input.begin(), input.end());
        else
            result.insert(result.end(), output.begin(), output.begin() + stretch.output_bytes);
    }
    return result;
}

constexpr int k_wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int k_wav8 = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;

}

TEST(Velotune, RefusesWhatItCannotDoWithOneMessageAndNoOutput)
{
    struct Case {
        const char* name;
        int input_format; // 0: no input file
        int channels;
        const char* arguments; // IN and OUT stand for the two file paths
        const char* says;
    };
    const Case cases[] = {
        { "rate too high", k_wav16, 2, "--rate 9 IN OUT",
          "--rate must be a number from 0.5 to 8.0, not '9'" },
        { "rate too low", k_wav16, 2, "--rate 0.4 IN OUT", "not '0.4'" },
        { "rate not a number", k_wav16, 2, "--rate fast IN OUT", "not 'fast'" },
        { "rate missing", k_wav16, 2, "IN OUT", "--rate is required" },
        { "rate without value", k_wav16, 2, "IN OUT --rate", "--rate needs a value" },
        { "no buffer", k_wav16, 2, "--rate 1.5 --buffer-frames 0 IN OUT",
          "--buffer-frames must be a whole number" },
        { "unknown option", k_wav16, 2, "--rate 1.5 --fast IN OUT", "unknown option '--fast'" },
        { "one file", k_wav16, 2, "--rate 1.5 IN", "expected two files" },
        { "missing file", 0, 2, "--rate 1.5 IN OUT", "cannot read '" },
        { "float samples", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, "--rate 1.5 IN OUT",
          "holds 32-bit float samples" },
        { "24-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, "--rate 1.5 IN OUT", "holds 24-bit PCM" },
        { "three channels", k_wav16, 3, "--rate 1.5 IN OUT", "has 3 channels" },
        { "not a WAV file", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, "--rate 1.5 IN OUT",
          "is not a WAV file" },
        { "no such folder", k_wav16, 1, "--rate 1.5 IN NOWHERE", "cannot write next to '" },
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path in = dir / "in.wav";
        if (c.input_format != 0)
            write_tone(in, c.input_format, c.channels, 9000);
        std::vector<std::string> arguments;
        std::istringstream words(c.arguments);
        for (std::string argument; words >> argument;)
            arguments.push_back(argument == "IN" ? in.string()
                                : argument == "OUT" ? (dir / "out.wav").string()
                                : argument == "NOWHERE" ? (dir / "none" / "out.wav").string()
                                : argument);
        const auto before = dir.names();

        const Outcome outcome = run_velotune(arguments);

        EXPECT_EQ(outcome.status, 2) << c.name;
        EXPECT_EQ(outcome.err.rfind("velotune: ", 0), 0u) << c.name << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << c.name << ": " << outcome.err;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1)
            << c.name << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "") << c.name;
        EXPECT_EQ(dir.names(), before) << c.name << ": an output was left behind";
    }
}

TEST(Velotune, AtRateOneTheSamplesAreUnchanged)
{
    struct Case {
        int format;
        int channels;
    };
    for (const auto& c : { Case { k_wav16, 2 }, Case { k_wav8, 1 }, Case { k_wav8, 2 } }) {
        TempDir dir;
        write_tone(dir / "in.wav", c.format, c.channels, 12345, 22050);
        const Outcome outcome = run_velotune(
            { "--rate", "1.0", (dir / "in.wav").string(), (dir / "out.wav").string() });
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        const Wav in = read_wav(dir / "in.wav");
        const Wav out = read_wav(dir / "out.wav");
        EXPECT_EQ(out.format, in.format);
        EXPECT_EQ(out.channels, in.channels);
        EXPECT_EQ(out.sample_rate, 22050);
        EXPECT_EQ(out.data, in.data);
        EXPECT_EQ(dir.names(), (std::vector<std::string> { "in.wav", "out.wav" }));
    }
}

TEST(Velotune, WritesWhatTheFilterWouldPlayBufferByBuffer)
{
    struct Case {
        int format;
        int channels;
        const char* rate;
        std::vector<std::string> buffer_option;
        std::size_t buffer_frames;
    };
    const Case cases[] = {
        { k_wav16, 2, "1.5", {}, 4410 },  // a tenth of a second by default
        { k_wav16, 1, "0.8", { "--buffer-frames", "1000" }, 1000 },
        { k_wav8, 1, "2.0", { "--buffer-frames", "333" }, 333 },
        { k_wav8, 2, "0.5", {}, 4410 },
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_tone(dir / "in.wav", c.format, c.channels, 44100);
        std::vector<std::string> arguments { "--rate", c.rate };
        arguments.insert(arguments.end(), c.buffer_option.begin(), c.buffer_option.end());
        arguments.push_back((dir / "in.wav").string());
        arguments.push_back((dir / "out.wav").string());

        const Outcome outcome = run_velotune(arguments);

        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const Wav in = read_wav(dir / "in.wav");
        const Wav out = read_wav(dir / "out.wav");
        EXPECT_EQ(out.format, in.format);
        const double rate = std::atof(c.rate);
        EXPECT_EQ(out.data, stretched(in, rate, c.buffer_frames)) << c.rate;
        // The input still carried at the end (under one segment) is never played.
        const double frames = static_cast<double>(out.data.size()) / in.data.size() * 44100;
        EXPECT_NEAR(frames, 44100 / rate, 2000 / rate + 1000) << c.rate;
    }
}

TEST(Velotune, HelpExplainsTheCommand)
{
    const Outcome outcome = run_velotune({ "--help" });
    EXPECT_EQ(outcome.status, 0);
    const std::string usage = "usage: velotune --rate R [--buffer-frames N] [--graph] IN.wav OUT.wav\n";
    EXPECT_EQ(outcome.out.rfind(usage, 0), 0u);
    EXPECT_NE(outcome.out.find("--buffer-frames N"), std::string::npos);
    EXPECT_EQ(outcome.err, "");
}
