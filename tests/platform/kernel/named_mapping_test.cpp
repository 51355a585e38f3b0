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
    EXPECT_EQ(first->data()[17], 0);
    struct stat status {};
    ASSERT_EQ(::stat(shm_file("map", name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    first->data()[3] = 42;
    auto second = NamedMapping::create_or_open(name, 4096);
    EXPECT_TRUE(second->existed());
    EXPECT_EQ(second->size(), 18u) << "an existing mapping keeps its creator's size";
    EXPECT_EQ(second->data()[3], 42);
    auto third = NamedMapping::open_existing(name);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->data()[3], 42);
}

TEST(NamedMappingTest, LivesWhileAnyHandleIsOpenAndComesBackNew)
{
    const std::string name = unique_kernel_name("life");
    EXPECT_EQ(NamedMapping::open_existing(name), nullptr);
    auto first = NamedMapping::create_or_open(name, 4);
    auto second = NamedMapping::open_existing(name);
    first->data()[0] = 7;
    first.reset();
    EXPECT_TRUE(std::filesystem::exists(shm_file("map", name))) << "the second handle keeps it";
    EXPECT_EQ(second->data()[0], 7);
    second.reset();
    EXPECT_FALSE(std::filesystem::exists(shm_file("map", name)));
    EXPECT_EQ(NamedMapping::open_existing(name), nullptr);
    auto fresh = NamedMapping::create_or_open(name, 4);
    EXPECT_FALSE(fresh->existed());
    EXPECT_EQ(fresh->data()[0], 0);
}

TEST(NamedMappingTest, AnotherProcessSeesTheBlockAndItsDeathLeavesItToTheRest)
{
    const std::string name = unique_kernel_name("proc");
    auto mine = NamedMapping::create_or_open(name, 8);
    pid_t child = ::fork();
    if (child == 0) {
        auto theirs = NamedMapping::open_existing(name);
        if (theirs && theirs->existed())
            theirs->data()[5] = 99;
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(mine->data()[5], 99);
    EXPECT_TRUE(std::filesystem::exists(shm_file("map", name)));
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
