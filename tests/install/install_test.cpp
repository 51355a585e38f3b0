/*
 * Installs the build folder once per suite with cmake --install into a temporary prefix; each test
 * then checks the install from a different side. One test looks for the installed files. Another
 * runs the installed tuvi to register a library and uses ldd to find where libraries resolve. A
 * third runs the installed velotune on a generated WAV. The suite's prefix and install outcome are
 * shared statics made in SetUpTestSuite and freed in TearDownTestSuite.
 */
#include "tests/host/tuvi_process.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sndfile.h>

#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using namespace tuvi::test;
using testing::HasSubstr;
using testing::Not;

namespace {

// One second of a quiet tone, 16-bit mono.
void write_tone(const fs::path& path)
{
    SF_INFO info {};
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    info.channels = 1;
    // 8000 samples at 8000 Hz give one second.
    info.samplerate = 8000;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // A fatal assertion here returns from write_tone only, so the calling test goes on, and its
    // frame count check then fails.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<short> samples(8000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>((i * 440 % 8000) < 4000 ? 3000 : -3000);
    sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

sf_count_t frames_of(const fs::path& path)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // -1 lets the caller's frame count check fail instead of reading a null file.
    if (!file)
        return -1;
    sf_close(file);
    return info.frames;
}

class Installed : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // These are heap statics, so the one install serves every test in the suite.
        s_prefix = new TempFolder;
        s_install = new Outcome(run_command(quoted(CMAKE_PROGRAM) + " --install " + quoted(BUILD_FOLDER) + " --prefix "
            + quoted(s_prefix->path().string())));
    }
    static void TearDownTestSuite()
    {
        delete s_install;
        delete s_prefix;
    }

    static fs::path prefix() { return s_prefix->path(); }
    static fs::path libraries() { return prefix() / LIBRARY_FOLDER; }

    static TempFolder* s_prefix;
    static Outcome* s_install;
};

TempFolder* Installed::s_prefix = nullptr;
Outcome* Installed::s_install = nullptr;

}

TEST_F(Installed, PutsTheProgramsLibrariesPagesAndManPagesUnderThePrefix)
{
    // The suite setup cannot fail a test, so each test checks the install first and shows its
    // standard error.
    ASSERT_EQ(s_install->status, 0) << s_install->err;
    for (const fs::path& file : { prefix() / "bin/tuvi", prefix() / "bin/velotune", prefix() / "bin/framewriter",
             libraries() / "TuviPlayerControl.so", libraries() / "TuviMediaPlayer.so",
             libraries() / "TuviBookmark.so", libraries() / "TuviPlayerEventSenderProj.so", libraries() / "libtuvi_base.so",
             prefix() / "share/tuvi/pages/player.html", prefix() / "share/man/man1/tuvi.1",
             prefix() / "share/man/man1/velotune.1", prefix() / "share/doc/tuvi/page-api.md" })
        EXPECT_TRUE(fs::exists(file)) << file;
}

TEST_F(Installed, TuviRegistersFromThePrefixWithTheLibrariesThere)
{
    ASSERT_EQ(s_install->status, 0) << s_install->err;
    const fs::path library = libraries() / "TuviBookmark.so";
    Outcome registered = run_command(quoted((prefix() / "bin/tuvi").string()) + " register " + quoted(library.string()));
    EXPECT_EQ(registered.status, 0) << registered.err;
    EXPECT_EQ(registered.out, "registered TuviBookmark.TuviBookmarkControl {4F88CAC1-30A3-48DD-9606-2172BF23A940} in "
            + library.string() + "\n");

    // Nothing installed reaches back into the build tree for a library.
    for (const fs::path& file : { prefix() / "bin/tuvi", library }) {
        Outcome linked = run_command("ldd " + quoted(file.string()));
        // The resolved path must lie under the prefix, which shows the installed files look for
        // their libraries there.
        EXPECT_THAT(linked.out, HasSubstr("libtuvi_com.so => " + prefix().string() + "/")) << file;
        EXPECT_THAT(linked.out, Not(HasSubstr(BUILD_FOLDER))) << file;
        EXPECT_THAT(linked.out, Not(HasSubstr("not found"))) << file;
    }
}

TEST_F(Installed, VelotuneRunsFromThePrefix)
{
    ASSERT_EQ(s_install->status, 0) << s_install->err;
    TempFolder folder;
    write_tone(folder / "in.wav");
    const std::string velotune = quoted((prefix() / "bin/velotune").string());

    Outcome stretched = run_command(velotune + " -r 2 " + quoted((folder / "in.wav").string()) + " "
        + quoted((folder / "out.flac").string()));
    EXPECT_EQ(stretched.status, 0) << stretched.err;
    // A rate of 2 on 8000 input frames is expected to give 4000.
    EXPECT_EQ(frames_of(folder / "out.flac"), 4000);

    Outcome version = run_command(velotune + " --version");
    // MatchesRegex matches the whole output, so it must be exactly this one line.
    EXPECT_THAT(version.out, testing::MatchesRegex("velotune [0-9.]+\n"));
}
