#include "platform/base/file_bytes.h"

#include "platform/base/error.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tuvi::base;
using testing::HasSubstr;
using tuvi::test::TempFolder;

namespace {

std::vector<uint8_t> bytes(const std::string& text) { return { text.begin(), text.end() }; }

}

TEST(FileBytes, WrittenBytesReadBackAndReplaceTakesTheName)
{
    TempFolder folder;
    write_file_bytes(folder / "a.bin", bytes("first"));
    EXPECT_EQ(read_file_bytes(folder / "a.bin"), bytes("first"));
    replace_file_bytes(folder / "a.bin", bytes("second"));
    EXPECT_EQ(read_file_bytes(folder / "a.bin"), bytes("second"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(FileBytes, FailuresNameTheFileAndTheReason)
{
    TempFolder folder;
    try {
        read_file_bytes(folder / "missing.bin");
        FAIL() << "a missing file was read";
    } catch (const Error& error) {
        EXPECT_THAT(error.message(), HasSubstr("missing.bin"));
        EXPECT_THAT(error.message(), HasSubstr("No such file"));
    }
    EXPECT_THROW(write_file_bytes(folder / "no-folder" / "x.bin", bytes("x")), Error);
}

TEST(FileBytes, AReplaceThatFailsKeepsTheOldFileAndLeavesNothingBehind)
{
    TempFolder folder;
    write_file_bytes(folder / "keep.bin", bytes("old"));
    // A folder in the file's place: the rename over it fails after the new bytes were written.
    std::filesystem::create_directory(folder / "taken");
    EXPECT_THROW(replace_file_bytes(folder / "taken", bytes("new")), Error);
    EXPECT_EQ(read_file_bytes(folder / "keep.bin"), bytes("old"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}
