#include "platform/base/file_bytes.h"

#include "platform/base/error.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tuvi::base;
using testing::HasSubstr;
using tuvi::test::TempFolder;

namespace {

std::vector<uint8_t> bytes(const std::string& text) { return { text.begin(), text.end() }; }

std::string read_failure(const std::filesystem::path& file, size_t max_bytes)
{
    try {
        read_file_bytes(file, max_bytes);
    } catch (const Error& error) {
        return error.utf8();
    }
    return "(read)";
}

size_t entries_in(const TempFolder& folder)
{
    return size_t(std::distance(std::filesystem::directory_iterator(folder.path()), {}));
}

mode_t mode_of(const std::filesystem::path& file)
{
    struct stat status {};
    stat(file.c_str(), &status);
    return status.st_mode & 07777;
}

}

TEST(FileBytes, WrittenBytesReadBackAndReplaceTakesTheName)
{
    TempFolder folder;
    write_file_bytes(folder / "a.bin", bytes("first"));
    EXPECT_EQ(read_file_bytes(folder / "a.bin", 100), bytes("first"));
    replace_file_bytes(folder / "a.bin", bytes("second"));
    EXPECT_EQ(read_file_bytes(folder / "a.bin", 100), bytes("second"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(FileBytes, FailuresNameTheFileAndTheReason)
{
    TempFolder folder;
    try {
        read_file_bytes(folder / "missing.bin", 100);
        FAIL() << "a missing file was read";
    } catch (const Error& error) {
        EXPECT_THAT(error.utf8(), HasSubstr("missing.bin"));
        EXPECT_THAT(error.utf8(), HasSubstr("No such file"));
    }
    EXPECT_THROW(write_file_bytes(folder / "no-folder" / "x.bin", bytes("x")), Error);
}

TEST(FileBytes, AReplaceThatFailsKeepsTheOldFileAndLeavesNothingBehind)
{
    TempFolder folder;
    write_file_bytes(folder / "keep.bin", bytes("old"));
    // A folder in the file's place is refused, not replaced.
    std::filesystem::create_directory(folder / "taken");
    EXPECT_THROW(replace_file_bytes(folder / "taken", bytes("new")), Error);
    EXPECT_EQ(read_file_bytes(folder / "keep.bin", 100), bytes("old"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST(FileBytes, OnlyRegularFilesAreReadAndNeverMoreThanTheStatedSize)
{
    TempFolder folder;
    std::filesystem::path pipe = folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::path file = folder.write("ten.bin", "0123456789");
    struct Case {
        std::filesystem::path file;
        size_t max_bytes;
        std::string failure;
    };
    const Case cases[] = {
        // A pipe nobody writes to would block the read forever; a device would never end.
        { pipe, 100, "it is a pipe or socket, not a file" },
        { "/dev/zero", 100, "it is a device, not a file" },
        { folder.path(), 100, "it is a folder, not a file" },
        { file, 9, "it is larger than 9 bytes" },
        { file, 10, "(read)" },
    };
    for (const Case& c : cases) {
        std::string failure = read_failure(c.file, c.max_bytes);
        EXPECT_THAT(failure, HasSubstr(c.failure)) << c.file;
        if (c.failure != "(read)") {
            EXPECT_THAT(failure, HasSubstr(c.file.filename().string()));
        }
    }
    EXPECT_THAT(read_failure(file, size_t(4) << 20), "(read)");
    EXPECT_THAT(read_failure(folder.write("big.bin", std::string((1 << 20) + 1, 'x')), 1 << 20),
        HasSubstr("larger than 1 MB"));
}

TEST(FileBytes, AReplaceKeepsTheOldFilesPermissionsAndRefusesWhatIsNoRegularFile)
{
    TempFolder folder;
    std::filesystem::path secret = folder / "secret.bin";
    write_file_bytes(secret, bytes("old"));
    chmod(secret.c_str(), 0600);
    replace_file_bytes(secret, bytes("new"));
    EXPECT_EQ(mode_of(secret), mode_t(0600));
    EXPECT_EQ(read_file_bytes(secret, 100), bytes("new"));

    std::filesystem::path pipe = folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_THROW(replace_file_bytes(pipe, bytes("x")), Error);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_EQ(entries_in(folder), 2u);
}

TEST(FileBytes, AWriterKilledHalfWayLeavesTheOldFileAndNothingElse)
{
    TempFolder folder;
    std::filesystem::path file = folder / "kept.bin";
    write_file_bytes(file, bytes("old"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The system kills a process that writes past its file size limit, half-way through.
        signal(SIGXFSZ, SIG_DFL);
        rlimit no_core { 0, 0 };
        setrlimit(RLIMIT_CORE, &no_core);
        rlimit limit { 4096, 4096 };
        setrlimit(RLIMIT_FSIZE, &limit);
        replace_file_bytes(file, std::vector<uint8_t>(1 << 20, 'n'));
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(read_file_bytes(file, 100), bytes("old"));
    EXPECT_EQ(entries_in(folder), 1u);
}
