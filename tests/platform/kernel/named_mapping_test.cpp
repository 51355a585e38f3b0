#include "platform/kernel/named_mapping.h"

#include "platform/base/error.h"
#include "tests/platform/kernel/unique_name.h"

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tuvi::kernel {
namespace {

using test::shm_file;
using test::unique_kernel_name;

uint8_t byte_at(const NamedMapping& mapping, size_t offset)
{
    uint8_t byte = 0xEE;
    EXPECT_EQ(mapping.read(offset, { &byte, 1 }), 1u);
    return byte;
}

void put_byte(NamedMapping& mapping, size_t offset, uint8_t value)
{
    EXPECT_EQ(mapping.write(offset, { &value, 1 }), 1u);
}

TEST(NamedMappingTest, RefusesNamesThatCouldLeaveTheFolderOrNameNothing)
{
    for (const std::string& name : test::refused_kernel_names()) {
        EXPECT_THROW(NamedMapping::create_or_open(name, 8), base::Error) << name.size();
        EXPECT_THROW(NamedMapping::open_existing(name), base::Error) << name.size();
    }
    EXPECT_NO_THROW(NamedMapping::create_or_open(test::longest_kernel_name('k'), 8));
}

TEST(NamedMappingTest, CreatesZeroedWithMode0600AndSharesBytesWithLaterHandles)
{
    const std::string name = unique_kernel_name("map");
    auto first = NamedMapping::create_or_open(name, 18);
    ASSERT_FALSE(first->existed());
    ASSERT_EQ(first->size(), 18u);
    EXPECT_EQ(byte_at(*first, 17), 0);
    struct stat status {};
    ASSERT_EQ(::stat(shm_file("map", name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    put_byte(*first, 3, 42);
    auto second = NamedMapping::create_or_open(name, 4096);
    EXPECT_TRUE(second->existed());
    EXPECT_EQ(second->size(), 18u) << "an existing mapping keeps its creator's size";
    EXPECT_EQ(byte_at(*second, 3), 42);
    auto third = NamedMapping::open_existing(name);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(byte_at(*third, 3), 42);
}

TEST(NamedMappingTest, LivesWhileAnyHandleIsOpenAndComesBackNew)
{
    const std::string name = unique_kernel_name("life");
    EXPECT_EQ(NamedMapping::open_existing(name), nullptr);
    auto first = NamedMapping::create_or_open(name, 4);
    auto second = NamedMapping::open_existing(name);
    put_byte(*first, 0, 7);
    first.reset();
    EXPECT_TRUE(std::filesystem::exists(shm_file("map", name))) << "the second handle keeps it";
    EXPECT_EQ(byte_at(*second, 0), 7);
    second.reset();
    EXPECT_FALSE(std::filesystem::exists(shm_file("map", name)));
    EXPECT_EQ(NamedMapping::open_existing(name), nullptr);
    auto fresh = NamedMapping::create_or_open(name, 4);
    EXPECT_FALSE(fresh->existed());
    EXPECT_EQ(byte_at(*fresh, 0), 0);
}

TEST(NamedMappingTest, AnotherProcessSeesTheBlockAndItsDeathLeavesItToTheRest)
{
    const std::string name = unique_kernel_name("proc");
    auto mine = NamedMapping::create_or_open(name, 8);
    pid_t child = ::fork();
    if (child == 0) {
        auto theirs = NamedMapping::open_existing(name);
        if (theirs && theirs->existed())
            put_byte(*theirs, 5, 99);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(byte_at(*mine, 5), 99);
    EXPECT_TRUE(std::filesystem::exists(shm_file("map", name)));
}

// Another process of the user may cut the object short while we hold it; a memory view would then
// die of SIGBUS at the first byte past the new end.
TEST(NamedMappingTest, ACutShortObjectReadsAndWritesOnlyWhatIsLeftAndDoesNotGrow)
{
    const std::string name = unique_kernel_name("cut");
    auto block = NamedMapping::create_or_open(name, 3 * 4096);
    std::vector<uint8_t> pattern(3 * 4096, 0x5A);
    ASSERT_EQ(block->write(0, pattern), pattern.size());
    int fd = ::open(shm_file("map", name).c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 100), 0);
    ::close(fd);

    EXPECT_EQ(block->size(), 100u);
    std::vector<uint8_t> into(3 * 4096, 0);
    EXPECT_EQ(block->read(0, into), 100u);
    EXPECT_EQ(into[99], 0x5A);
    EXPECT_EQ(into[100], 0) << "nothing is made up past the end";
    EXPECT_EQ(block->read(5000, into), 0u);
    EXPECT_EQ(block->write(90, pattern), 10u);
    EXPECT_EQ(block->write(8000, pattern), 0u);
    EXPECT_EQ(block->size(), 100u) << "a write does not grow it back";
}

TEST(NamedMappingTest, HandlesOpeningAndClosingAtOnceAlwaysGetAWholeBlock)
{
    const std::string name = unique_kernel_name("race");
    constexpr int threads = 4;
    constexpr int rounds = 300;
    std::atomic<int> whole { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (int round = 0; round < rounds; ++round) {
                auto block = NamedMapping::create_or_open(name, 18);
                if (block->size() == 18)
                    ++whole;
            }
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(whole, threads * rounds);
    EXPECT_FALSE(std::filesystem::exists(shm_file("map", name)));
}

TEST(NamedMappingTest, RefusesAFilePlantedByAnotherUser)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "planting a file of another user needs root";
    const std::string name = unique_kernel_name("planted");
    const std::string file = shm_file("map", name);
    int fd = ::open(file.c_str(), O_CREAT | O_RDWR, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fchown(fd, 4242, 4242), 0);
    ::close(fd);
    EXPECT_THROW(NamedMapping::create_or_open(name, 8), base::Error);
    EXPECT_THROW(NamedMapping::open_existing(name), base::Error);
    std::filesystem::remove(file);
}

}
}
