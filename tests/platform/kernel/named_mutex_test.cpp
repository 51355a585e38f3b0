#include "platform/kernel/named_mutex.h"

#include "platform/base/error.h"
#include "tests/platform/kernel/unique_name.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tuvi::kernel {
namespace {

using test::shm_file;
using test::unique_kernel_name;

// Another process that owns the mutex NAME from its construction until it is told to let go or
// is killed.
class OtherOwner {
public:
    explicit OtherOwner(const std::string& name)
    {
        EXPECT_EQ(::pipe(m_ready), 0);
        EXPECT_EQ(::pipe(m_release), 0);
        m_pid = ::fork();
        if (m_pid == 0) {
            auto theirs = NamedMutex::open_existing(name);
            if (!theirs->try_lock_for(std::chrono::seconds(10)))
                ::_exit(1);
            char byte = 1;
            (void)::write(m_ready[1], &byte, 1);
            (void)::read(m_release[0], &byte, 1);
            theirs->unlock();
            ::_exit(0);
        }
        char byte = 0;
        EXPECT_EQ(::read(m_ready[0], &byte, 1), 1) << "the other process owns the mutex";
    }
    ~OtherOwner()
    {
        if (m_pid > 0) {
            let_go();
            ::waitpid(m_pid, nullptr, 0);
        }
        for (int fd : { m_ready[0], m_ready[1], m_release[0], m_release[1] })
            ::close(fd);
    }
    void let_go()
    {
        char byte = 1;
        (void)::write(m_release[1], &byte, 1);
    }
    // Returns once the process is gone.
    void kill()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    int m_ready[2] { -1, -1 };
    int m_release[2] { -1, -1 };
    pid_t m_pid { -1 };
};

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
    OtherOwner other(name);
    EXPECT_FALSE(mine->try_lock()) << "the other process owns it";
    EXPECT_FALSE(mine->try_lock_for(std::chrono::milliseconds(2 * NamedMutex::k_retry_ms)))
        << "a holder that keeps it is waited for only as long as asked";
    other.kill();
    EXPECT_TRUE(mine->try_lock());
    mine->unlock();
}

TEST(NamedMutexTest, AWaitWithATimeLimitOwnsItOnceTheOtherProcessLetsGo)
{
    const std::string name = unique_kernel_name("waits");
    auto mine = NamedMutex::create_or_open(name);
    OtherOwner other(name);

    std::atomic<bool> started { false };
    std::atomic<bool> returned { false };
    bool owned = false;
    std::thread waiter([&] {
        started = true;
        owned = mine->try_lock_for(std::chrono::seconds(30));
        returned = true;
    });
    while (!started)
        std::this_thread::yield();
    // Many retries of the waiter pass while the other process still holds it.
    std::this_thread::sleep_for(20 * NamedMutex::k_retry_ms);
    EXPECT_FALSE(returned) << "the wait ended while the other process held the mutex";
    other.let_go();
    waiter.join();
    EXPECT_TRUE(owned);
    EXPECT_FALSE(NamedMutex::open_existing(name)->try_lock()) << "owned by the waiter now";
    mine->unlock();
}

TEST(NamedMutexTest, RefusesTheNamesAMappingRefuses)
{
    for (const std::string& name : test::refused_kernel_names()) {
        EXPECT_THROW(NamedMutex::create_or_open(name), base::Error) << name.size();
        EXPECT_THROW(NamedMutex::open_existing(name), base::Error) << name.size();
    }
    EXPECT_NO_THROW(NamedMutex::create_or_open(test::longest_kernel_name('m')));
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
}

}
}
