// Where velotune's output goes: standard input and output, devices, an existing file's mode, and
// what a kill leaves behind.

#include "tests/tools/velotune/velotune_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tuvi::test;
using testing::HasSubstr;

extern char** environ;

namespace {

void put_u32(std::string& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void put_u16(std::string& bytes, std::uint16_t value)
{
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

// The header of a 16-bit mono PCM WAV file declaring `data_bytes` of samples at `sample_rate`.
std::string wav_header(std::uint32_t sample_rate, std::uint32_t data_bytes)
{
    std::string bytes = "RIFF";
    put_u32(bytes, 36 + data_bytes);
    bytes += "WAVEfmt ";
    put_u32(bytes, 16);
    put_u16(bytes, 1); // PCM
    put_u16(bytes, 1); // mono
    put_u32(bytes, sample_rate);
    put_u32(bytes, sample_rate * 2);
    put_u16(bytes, 2);
    put_u16(bytes, 16);
    bytes += "data";
    put_u32(bytes, data_bytes);
    return bytes;
}

}

TEST(VelotuneOutput, ReadsStandardInputAndWritesWavToStandardOutput)
{
    TempDir dir;
    write_tone(dir / "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100);

    const Outcome outcome = run_velotune({ "-r", "2", "-", "-" }, dir / "in.flac");

    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const Sound out = read_sound_bytes(outcome.out);
    EXPECT_EQ(out.format, k_wav16);
    EXPECT_EQ(out.frames, 22050);
    EXPECT_EQ(dir.names(), std::vector<std::string> { "in.flac" });
}

TEST(VelotuneOutput, WritesDevicesInPlaceAndReportsTheirFailures)
{
    TempDir dir;
    write_tone(dir / "in.wav", k_wav16, 1, 20000);

    const Outcome null = run_velotune({ "-r", "1.5", (dir / "in.wav").string(), "/dev/null" });
    EXPECT_EQ(null.status, 0) << null.err;
    struct stat status {};
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "/dev/null is still the device";

    const Outcome full = run_velotune({ "-r", "1.5", (dir / "in.wav").string(), "/dev/full" });
    EXPECT_EQ(full.status, 2);
    EXPECT_THAT(full.err, HasSubstr("cannot write '/dev/full': No space left on device"));
    ASSERT_EQ(stat("/dev/full", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "/dev/full is still the device";
    EXPECT_EQ(dir.names(), std::vector<std::string> { "in.wav" });
}

TEST(VelotuneOutput, AnExistingFileIsReplacedWholeAndKeepsItsMode)
{
    TempDir dir;
    write_tone(dir / "in.wav", k_wav16, 2, 20000);
    std::ofstream(dir / "out.wav") << "old";
    ASSERT_EQ(chmod((dir / "out.wav").c_str(), 0640), 0);

    const Outcome outcome = run_velotune({ "-r", "0.5", (dir / "in.wav").string(), (dir / "out.wav").string() });

    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(read_sound(dir / "out.wav").frames, 40000);
    struct stat status {};
    ASSERT_EQ(stat((dir / "out.wav").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.names(), (std::vector<std::string> { "in.wav", "out.wav" }));
}

TEST(VelotuneOutput, AKillMidWriteLeavesTheOldFileAndNothingElse)
{
    for (int signal_number : { SIGTERM, SIGKILL }) {
        TempDir dir;
        std::ofstream(dir / "out.wav") << "old";
        std::array<int, 2> pipe_ends {};
        ASSERT_EQ(pipe2(pipe_ends.data(), O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string program = VELOTUNE_PROGRAM;
        std::string rate = "-r1.5";
        std::string input = "-";
        std::string output = (dir / "out.wav").string();
        std::array<char*, 5> argv { program.data(), rate.data(), input.data(), output.data(), nullptr };
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_ends[0]);

        // Once two megabytes went through a pipe of 64 KiB, velotune is in the middle of writing.
        const std::string header = wav_header(44100, 0x7FFF0000);
        ASSERT_EQ(write(pipe_ends[1], header.data(), header.size()), static_cast<ssize_t>(header.size()));
        const std::string block(65536, '\x11');
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(write(pipe_ends[1], block.data(), block.size()), static_cast<ssize_t>(block.size()));
        kill(pid, signal_number);
        int status = 0;
        waitpid(pid, &status, 0);
        close(pipe_ends[1]);

        EXPECT_TRUE(WIFSIGNALED(status)) << strsignal(signal_number);
        EXPECT_EQ(dir.names(), std::vector<std::string> { "out.wav" }) << strsignal(signal_number);
        EXPECT_EQ(slurp(dir / "out.wav"), "old") << strsignal(signal_number);
    }
}

TEST(VelotuneOutput, AHugeDeclaredSampleRateCostsNoHugeBuffer)
{
    TempDir dir;
    std::string bytes = wav_header(2'147'483'647, 1600) + std::string(1600, '\0');
    std::ofstream(dir / "in.wav", std::ios::binary) << bytes;

    const Outcome outcome = run_velotune({ "-r", "1.5", (dir / "in.wav").string(), (dir / "out.wav").string() });

    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_LT(outcome.max_rss_kib, 200 * 1024) << "a buffer of a tenth of 2^31 frames would take 400 MB";
}
