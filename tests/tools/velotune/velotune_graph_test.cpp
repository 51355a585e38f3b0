#include "tests/support/own_rate_block.h"
#include "tests/support/run_program.h"
#include "tests/support/velotune_library.h"
#include "tests/tools/velotune/velotune_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using tuvi::test::file_text;
using tuvi::test::run_program;
using tuvi::test::TempFolder;

namespace {

class VelotuneGraphTest : public tuvi::test::FilterTest {
protected:
    void write_tone(const std::string& name, int format, int channels, std::size_t frames)
    {
        tuvi::test::write_tone(folder / name, format, channels, frames, 22050);
    }

    tuvi::test::ProgramRun velotune(const std::vector<std::string>& arguments)
    {
        return run_program(VELOTUNE_PROGRAM, arguments);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    TempFolder folder;
};

}

TEST_F(VelotuneGraphTest, TheGraphWritesTheSameBytesAsTheDirectMode)
{
    tuvi::test::RegisteredVelotune registered(VELOTUNE_LIBRARY);
    write_tone("stereo16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 70000);
    write_tone("mono8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 50000);
    for (const std::string input : { "stereo16.wav", "mono8.wav" }) {
        // 1.2 is a rate whose double (1.2) differs from the one the filter reads (12 x 0.1).
        for (const std::string rate : { "0.5", "1.0", "1.2", "1.5", "2.0" }) {
            const auto direct = velotune({ "--rate", rate, path(input), path("direct.wav") });
            ASSERT_EQ(direct.status, 0) << direct.err;
            const auto graph = velotune({ "--rate", rate, "--graph", path(input), path("graph.wav") });
            ASSERT_EQ(graph.status, 0) << graph.err;
            EXPECT_EQ(graph.err, "") << input << " at " << rate;
            const std::string bytes = file_text(folder / "graph.wav");
            EXPECT_EQ(bytes, file_text(folder / "direct.wav")) << input << " at " << rate;
            if (rate != "1.0") {
                EXPECT_NE(bytes, file_text(folder / input)) << input << " at " << rate;
            }
        }
    }
}

TEST_F(VelotuneGraphTest, UnregisteredTheGraphCopiesAndSaysSo)
{
    write_tone("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 30000);
    const auto run = velotune({ "--rate", "1.5", "--graph", path("in.wav"), path("out.wav") });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("the speed filter is not registered"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("straight to the renderer"), std::string::npos) << run.err;
    EXPECT_EQ(file_text(folder / "out.wav"), file_text(folder / "in.wav"));
}

TEST_F(VelotuneGraphTest, RefusesWhatTheGraphCannotPlay)
{
    tuvi::test::RegisteredVelotune registered(VELOTUNE_LIBRARY);
    write_tone("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 3000);
    write_tone("stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 3000);
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    const Case cases[] = {
        { { "--rate", "1.25", "--graph", path("in.wav"), path("out.wav") }, "in steps of 0.1, not 1.25" },
        { { "--rate", "1.5", "--graph", path("in.wav"), path("out.wav") }, "has 3 channels" },
        { { "--rate", "1.5", "--graph", path("missing.wav"), path("out.wav") }, "cannot read" },
        { { "--rate", "1.5", "--graph", path("stereo.wav"), path("none/out.wav") }, "cannot write next to" },
    };
    for (const Case& c : cases) {
        const auto run = velotune(c.arguments);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2) << "nothing left behind";
}

// The graph's output goes where velotune's direct mode puts its own: a kill leaves no stray file,
// and the file being written has no name until it is whole.
TEST_F(VelotuneGraphTest, AKillMidWriteLeavesTheOldFileAndNothingElse)
{
    tuvi::test::RegisteredVelotune registered(VELOTUNE_LIBRARY);
    write_tone("in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050 * 300);
    tuvi::test::TempFolder out_folder;
    const std::string out = (out_folder / "out.wav").string();
    std::ofstream(out) << "old";
    ASSERT_EQ(chmod(out.c_str(), 0600), 0);

    std::string program = VELOTUNE_PROGRAM;
    std::vector<std::string> arguments { program, "--rate", "1.5", "--graph", path("in.wav"), out };
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);

    // Writing has begun once the process holds a file of the output's folder open; it has no name.
    const std::string folder_prefix = out_folder.path().string() + "/";
    bool writing = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!writing && std::chrono::steady_clock::now() < deadline) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
            std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
            writing = writing || target.rfind(folder_prefix, 0) == 0;
        }
        std::this_thread::yield();
    }
    EXPECT_TRUE(writing) << "velotune never opened its output";
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);

    EXPECT_TRUE(WIFSIGNALED(status)) << "it was still writing when killed";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out_folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> { "out.wav" });
    EXPECT_EQ(file_text(out), "old");
    struct stat mode {};
    ASSERT_EQ(stat(out.c_str(), &mode), 0);
    EXPECT_EQ(mode.st_mode & 07777, 0600u);
}
