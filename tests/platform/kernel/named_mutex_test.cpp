#include "platform/kernel/named_mutex.h"

#include "platform/base/error.h"
#include "tests/platform/kernel/unique_name.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tuvi::kernel {
namespace {

using test::shm_file;
using test::unique_kernel_name;

TEST(NamedMutexTest, TwoHandlesExcludeEachOther)
{
    const std::string name = unique_kernel_name("mtx");
    auto a = NamedMutex::create_or_open(name);
    auto b = NamedMutex::open_existing(name);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(a->existed());
    EXPECT_TRUE(b->existed());
    ASSERT_TRUE(a->try_lock_for(std::chrono::milliseconds(0)));
    EXPECT_FALSE(b->try_lock());
    a->unlock();
    EXPECT_TRUE(b->try_lock());
    EXPECT_FALSE(a->try_lock());
    b->unlock();
}

TEST(NamedMutexTest, AHolderThatDiesReleasesIt)
{
    const std::string name = unique_kernel_name("dies");
    auto mine = NamedMutex::create_or_open(name);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        auto theirs = NamedMutex::open_existing(name);
        if (!theirs->try_lock())
            ::_exit(1);
        char byte = 1;
        (void)::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_FALSE(mine->try_lock()) << "the other process owns it";
    EXPECT_FALSE(mine->try_lock_for(std::chrono::milliseconds(2 * NamedMutex::k_retry_ms)))
        << "a holder that keeps it is waited for only as long as asked";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(mine->try_lock());
    mine->unlock();
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(NamedMutexTest, NamedApartFromTheMappingOfTheSameNameAndGoneWithItsLastHandle)
{
    const std::string name = unique_kernel_name("pair");
    EXPECT_EQ(NamedMutex::open_existing(name), nullptr);
    auto mutex = NamedMutex::create_or_open(name);
    EXPECT_TRUE(std::filesystem::exists(shm_file("mtx", name)));
    EXPECT_FALSE(std::filesystem::exists(shm_file("map", name)));
    mutex.reset();
    EXPECT_FALSE(std::filesystem::exists(shm_file("mtx", name)));
    EXPECT_THROW(NamedMutex::create_or_open(""), base::Error);
}

}
}
