// The WAV writer of the graph's renderer: what it does to the path it is given, however it ends.

#include "platform/media/wav_writer.h"

#include "platform/base/error.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sndfile.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using tuvi::media::WavWriter;
using tuvi::test::TempFolder;

namespace {

constexpr int k_wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
const std::vector<uint8_t> k_samples(4000, 0x21);

std::vector<std::string> names(const std::filesystem::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

void write_whole(const std::string& path)
{
    WavWriter writer(path, k_wav16, 2, 22050);
    writer.write(k_samples);
    writer.commit();
}

}

TEST(WavWriterTest, AFifoIsWrittenInPlaceAndStaysAFifo)
{
    TempFolder folder;
    const std::string fifo = (folder.path() / "out.wav").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    size_t received = 0;
    std::thread reader([&] {
        int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[4096];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            received += size_t(got);
        ::close(fd);
    });
    write_whole(fifo);
    reader.join();
    EXPECT_EQ(received, 44 + k_samples.size());
    struct stat status {};
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe is not replaced by a regular file";
    EXPECT_EQ(names(folder.path()), std::vector<std::string> { "out.wav" });
}

TEST(WavWriterTest, AnExistingFileIsReplacedWholeAndKeepsItsPermissions)
{
    TempFolder folder;
    const std::string path = (folder.path() / "out.wav").string();
    for (mode_t mode : { 0600, 0640, 0444 }) {
        std::ofstream(path) << "old";
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        write_whole(path);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        EXPECT_EQ(status.st_size, off_t(44 + k_samples.size())) << std::oct << mode;
        EXPECT_EQ(names(folder.path()), std::vector<std::string> { "out.wav" });
    }
}

TEST(WavWriterTest, GivenUpItLeavesThePathAsItWasAndNothingBeside)
{
    TempFolder folder;
    const std::string path = (folder.path() / "out.wav").string();
    std::ofstream(path) << "old";
    {
        WavWriter writer(path, k_wav16, 1, 8000);
        writer.write(k_samples);
        EXPECT_EQ(names(folder.path()), std::vector<std::string> { "out.wav" }) << "the file being written has no name";
    }
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "old");
    EXPECT_EQ(names(folder.path()), std::vector<std::string> { "out.wav" });
}
