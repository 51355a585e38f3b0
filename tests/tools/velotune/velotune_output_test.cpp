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

// Appends the value as four little-endian bytes, lowest first: 0x01020304 adds 04 03 02 01.
void put_u32(std::string& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void put_u16(std::string& bytes, std::uint16_t value)
{
    // Low byte, then high byte, so 16 becomes 10 00 in hex.
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

// The header of a 16-bit mono PCM WAV file declaring `data_bytes` of samples at `sample_rate`.
std::string wav_header(std::uint32_t sample_rate, std::uint32_t data_bytes)
{
    // Builds the 44-byte header field by field; only the sizes and the rates depend on the
    // arguments.
    std::string bytes = "RIFF";
    // The RIFF size counts everything after its own field, which is the 36 header bytes that
    // follow plus the samples: 1600 sample bytes give 1636.
    put_u32(bytes, 36 + data_bytes);
    bytes += "WAVEfmt ";
    // The length of the fmt chunk body: format 2, channels 2, rate 4, byte rate 4, block align 2
    // and bits 2, which makes 16 bytes.
    put_u32(bytes, 16);
    put_u16(bytes, 1); // PCM
    put_u16(bytes, 1); // mono
    put_u32(bytes, sample_rate);
    // The byte rate and, next, the block align follow from one channel of two-byte samples: 44100
    // Hz gives 88200 bytes a second.
    put_u32(bytes, sample_rate * 2);
    put_u16(bytes, 2);
    put_u16(bytes, 16);
    bytes += "data";
    put_u32(bytes, data_bytes);
    return bytes;
}

// A sanitizer build insists on coming first among the libraries; a preloaded one comes before it.
constexpr const char* k_preload_beside_asan = "ASAN_OPTIONS=verify_asan_link_order=0";

// velotune -r1.5 - OUT in the middle of its work: standard input is a pipe that the test has fed
// two megabytes of a WAV stream that never ends (through a pipe of 64 KiB, so velotune has read
// most of it and so holds its output open), with `preload` as LD_PRELOAD when given.
class WritingVelotune {
public:
    explicit WritingVelotune(const fs::path& output, const char* preload = nullptr)
    {
        // Both ends are close-on-exec so the child inherits neither; the dup2 below gives it a
        // copy of the read end as descriptor 0, and dup2 does not carry the flag over.
        std::array<int, 2> pipe_ends {};
        EXPECT_EQ(pipe2(pipe_ends.data(), O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
        // Diagnostics go to /dev/null; standard output stays the test's own.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string program = VELOTUNE_PROGRAM;
        std::string rate = "-r1.5";
        std::string input = "-";
        std::string output_path = output.string();
        std::array<char*, 5> argv { program.data(), rate.data(), input.data(), output_path.data(), nullptr };
        std::vector<std::string> variables;
        // The child gets a copy of the test's environment, extended with the preload pair when
        // asked, so the test process's own variables stay as they are.
        for (char** variable = environ; *variable; ++variable)
            variables.emplace_back(*variable);
        if (preload) {
            variables.push_back(std::string("LD_PRELOAD=") + preload);
            variables.push_back(k_preload_beside_asan);
        }
        // Pointers into `variables` are taken only after it stops growing, so no reallocation
        // moves them; the list ends with a null.
        std::vector<char*> environment;
        for (std::string& variable : variables)
            environment.push_back(variable.data());
        environment.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environment.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The parent keeps only the write end, which leaves velotune as the only reader.
        close(pipe_ends[0]);
        m_pipe = pipe_ends[1];

        // The declared data size is far beyond the 2 MiB written, so the stream still looks
        // unfinished when the test stops feeding it.
        const std::string header = wav_header(44100, 0x7FFF0000);
        EXPECT_EQ(write(m_pipe, header.data(), header.size()), static_cast<ssize_t>(header.size()));
        const std::string block(65536, '\x11');
        // 32 blocks of 64 KiB. Each write blocks while the pipe is full, so when the loop ends
        // velotune has taken in all but at most one pipe's worth.
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(write(m_pipe, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    }
    ~WritingVelotune()
    {
        // Kills a velotune that a test left running; after end_with, m_pid is -1 and nothing is
        // sent.
        if (m_pid > 0)
            end_with(SIGKILL);
    }
    WritingVelotune(const WritingVelotune&) = delete;
    WritingVelotune& operator=(const WritingVelotune&) = delete;

    pid_t pid() const { return m_pid; }

    // Sends the signal and returns the wait status.
    int end_with(int signal_number)
    {
        // Signal, then reap, then close: closing the pipe first would let velotune see the end of
        // its input before the signal arrives.
        kill(m_pid, signal_number);
        int status = 0;
        waitpid(m_pid, &status, 0);
        close(m_pipe);
        // Marks the process as reaped, so the destructor sends nothing to a pid that may since
        // belong to another process.
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid { -1 };
    int m_pipe { -1 };
};

}

TEST(VelotuneOutput, ReadsStandardInputAndWritesWavToStandardOutput)
{
    TempDir dir;
    // 44100 stereo frames at the default 44100 Hz; at rate 2 they become 22050.
    write_tone(dir / "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100);

    // Both file arguments are '-': the FLAC file comes in on standard input and the result comes
    // back on standard output.
    const Outcome outcome = run_velotune({ "-r", "2", "-", "-" }, dir / "in.flac");

    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const Sound out = read_sound_bytes(outcome.out);
    EXPECT_EQ(out.format, k_wav16);
    EXPECT_EQ(out.frames, 22050);
    // Nothing was written into the folder, not even a temporary.
    EXPECT_EQ(dir.names(), std::vector<std::string> { "in.flac" });
}

TEST(VelotuneOutput, WritesDevicesInPlaceAndReportsTheirFailures)
{
    TempDir dir;
    write_tone(dir / "in.wav", k_wav16, 1, 20000);

    // Writing to /dev/null must succeed, and the stat below shows it is still a character device
    // rather than a regular file put in its place.
    const Outcome null = run_velotune({ "-r", "1.5", (dir / "in.wav").string(), "/dev/null" });
    EXPECT_EQ(null.status, 0) << null.err;
    struct stat status {};
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "/dev/null is still the device";

    // /dev/full accepts the open but fails writes with ENOSPC, which velotune must report with
    // exit status 2.
    const Outcome full = run_velotune({ "-r", "1.5", (dir / "in.wav").string(), "/dev/full" });
    EXPECT_EQ(full.status, 2);
    EXPECT_THAT(full.err, HasSubstr("cannot write '/dev/full': No space left on device"));
    ASSERT_EQ(stat("/dev/full", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "/dev/full is still the device";
    // Neither device run left a file in the test's folder.
    EXPECT_EQ(dir.names(), std::vector<std::string> { "in.wav" });
}

TEST(VelotuneOutput, AnExistingFileIsReplacedWholeAndKeepsItsMode)
{
    TempDir dir;
    write_tone(dir / "in.wav", k_wav16, 2, 20000);
    // An existing output with other content and mode 0640, which velotune must replace.
    std::ofstream(dir / "out.wav") << "old";
    ASSERT_EQ(chmod((dir / "out.wav").c_str(), 0640), 0);

    const Outcome outcome = run_velotune({ "-r", "0.5", (dir / "in.wav").string(), (dir / "out.wav").string() });

    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // 20000 frames at rate 0.5 give 40000.
    EXPECT_EQ(read_sound(dir / "out.wav").frames, 40000);
    struct stat status {};
    ASSERT_EQ(stat((dir / "out.wav").c_str(), &status), 0);
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.names(), (std::vector<std::string> { "in.wav", "out.wav" }));
}

TEST(VelotuneOutput, AKillMidWriteLeavesTheOldFileAndNothingElse)
{
    // One catchable and one uncatchable signal, each run in a fresh folder.
    for (int signal_number : { SIGTERM, SIGKILL }) {
        TempDir dir;
        std::ofstream(dir / "out.wav") << "old";
        WritingVelotune velotune(dir / "out.wav");

        const int status = velotune.end_with(signal_number);

        EXPECT_TRUE(WIFSIGNALED(status)) << strsignal(signal_number);
        // Exactly one name, so no temporary or partial file survived either signal.
        EXPECT_EQ(dir.names(), std::vector<std::string> { "out.wav" }) << strsignal(signal_number);
        EXPECT_EQ(slurp(dir / "out.wav"), "old") << strsignal(signal_number);
    }
}

TEST(VelotuneOutput, WithoutUnnamedFilesTheNamedTemporaryGoesOnSigtermAndOnSuccess)
{
    TempDir dir;
    std::ofstream(dir / "out.wav") << "old";
    {
        WritingVelotune velotune(dir / "out.wav", NO_UNNAMED_FILES_LIBRARY);
        // With unnamed files unavailable, the temporary's name is built from the output name and
        // velotune's pid.
        const std::string temporary = "out.wav.velotune-" + std::to_string(velotune.pid());
        EXPECT_EQ(dir.names(), (std::vector<std::string> { "out.wav", temporary })) << "the stand-in is named";

        const int status = velotune.end_with(SIGTERM);

        // The process died of SIGTERM itself rather than exiting after catching it, and the named
        // temporary was still removed.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
        EXPECT_EQ(dir.names(), std::vector<std::string> { "out.wav" });
        EXPECT_EQ(slurp(dir / "out.wav"), "old");
    }
    write_tone(dir / "in.wav", k_wav16, 1, 8000);
    ASSERT_EQ(chmod((dir / "out.wav").c_str(), 0600), 0);
    // run_velotune passes environ to the child, so these settings reach velotune. putenv keeps the
    // pointer, which is fine because a string constant outlives it.
    setenv("LD_PRELOAD", NO_UNNAMED_FILES_LIBRARY, 1);
    putenv(const_cast<char*>(k_preload_beside_asan));
    const Outcome outcome = run_velotune({ "-r", "2", (dir / "in.wav").string(), (dir / "out.wav").string() });
    // Both are removed again so later runs go without the preload.
    unsetenv("LD_PRELOAD");
    unsetenv("ASAN_OPTIONS");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // 8000 frames at rate 2 give 4000.
    EXPECT_EQ(read_sound(dir / "out.wav").frames, 4000);
    EXPECT_EQ(dir.names(), (std::vector<std::string> { "in.wav", "out.wav" }));
    struct stat status {};
    ASSERT_EQ(stat((dir / "out.wav").c_str(), &status), 0);
    // The replacement made through the named temporary keeps out.wav's 0600 mode.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST(VelotuneOutput, AHugeDeclaredSampleRateCostsNoHugeBuffer)
{
    TempDir dir;
    // A header declaring a huge sample rate over just 1600 bytes, which is 800 mono 16-bit frames
    // of silence.
    std::string bytes = wav_header(2'147'483'647, 1600) + std::string(1600, '\0');
    std::ofstream(dir / "in.wav", std::ios::binary) << bytes;

    const Outcome outcome = run_velotune({ "-r", "1.5", (dir / "in.wav").string(), (dir / "out.wav").string() });

    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // ru_maxrss is in KiB, so the limit is 200 MiB.
    EXPECT_LT(outcome.max_rss_kib, 200 * 1024) << "a buffer of a tenth of 2^31 frames would take 400 MB";
}
