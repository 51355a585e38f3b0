// The filter plays the rate the rate block carries, whoever wrote it, in this process or another.

#include "contracts/rate_block.h"
#include "platform/kernel/named_mapping.h"
#include "tests/contracts/writers_rate_block.h"
#include "tests/speedfilter/filter_chain.h"
#include "tests/support/own_rate_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sys/wait.h>
#include <unistd.h>

using namespace tuvi::speedfilter;
using namespace tuvi::speedfilter::test;
using namespace tuvi::media;
using tuvi::contracts::RateBlock;
using tuvi::test::BlockBytes;
using tuvi::test::k_writers_block;

namespace {

class RateBlockTest : public tuvi::test::FilterTest { };

// Runs one sample through the filter's Transform, as its streaming thread would.
void transform_one(SpeedFilter& filter)
{
    // Two 16-byte buffers, one for the input sample and one for the output. Their contents don't
    // matter, because only the rate read during Transform is checked.
    ComPtr<IMemAllocator> allocator = make_memory_allocator();
    ALLOCATOR_PROPERTIES properties { 2, 16, 1, 0 };
    allocator->SetProperties(&properties, &properties);
    allocator->Commit();
    IMediaSample* in = nullptr;
    IMediaSample* out = nullptr;
    allocator->GetBuffer(&in);
    allocator->GetBuffer(&out);
    filter.Transform(in, out);
    in->Release();
    out->Release();
}

}

TEST_F(RateBlockTest, TheFilterPlaysTheRateAnotherWriterLeftInWordsTwoAndFive)
{
    struct Case {
        const char* what;
        std::array<std::uint8_t, 2> base;
        std::array<std::uint8_t, 2> rate;
        double played;
    };
    // As little-endian signed words: 0x3039 to 0x3058 is a difference of 31, 0xFFFD (-3) to 0x0011
    // (17) is 20, and 0x0100 to 0x0105 is 5.
    const Case cases[] = {
        { "3.1 over a base of 12345", { 0x39, 0x30 }, { 0x58, 0x30 }, 3.1 },
        { "2.0 from a negative base to a positive rate word: the words are signed", { 0xFD, 0xFF }, { 0x11, 0x00 }, 2.0 },
        { "0.5 over a base past one byte", { 0x00, 0x01 }, { 0x05, 0x01 }, 0.5 },
        { "a difference of 4 is replaced by a fresh block at 1.0", { 0x00, 0x00 }, { 0x04, 0x00 }, 1.0 },
    };
    for (const Case& c : cases) {
        // Each case writes its block under this name before the filter exists, so the filter finds
        // that block rather than seeding its own.
        const std::string name = tuvi::test::use_own_rate_block();
        BlockBytes bytes = k_writers_block;
        std::copy(c.base.begin(), c.base.end(), bytes.begin() + 4);
        std::copy(c.rate.begin(), c.rate.end(), bytes.begin() + 10);
        auto writer = tuvi::kernel::NamedMapping::create_or_open(name, bytes.size());
        writer->write(0, bytes);

        auto filter = make_speed_filter();
        // The block's rate is taken up at the first Transform.
        transform_one(*filter);
        EXPECT_DOUBLE_EQ(filter->time_scale().Rate(), c.played) << c.what;
    }
}


TEST_F(RateBlockTest, TheBlockIsMadeAnewAfterItsLastHolderCloses)
{
    auto first = make_speed_filter();
    RateBlock::open_existing()->set_tenths(30);
    transform_one(*first);
    EXPECT_EQ(first->time_scale().Rate(), 3.0);
    first.reset();
    // With its only holder gone the block no longer exists, so the next filter seeds a fresh one
    // at a difference of 10, which is 1.0.
    EXPECT_EQ(RateBlock::open_existing(), nullptr);

    auto second = make_speed_filter();
    EXPECT_EQ(RateBlock::open_existing()->difference(), 10);
    transform_one(*second);
    EXPECT_EQ(second->time_scale().Rate(), 1.0);
}


TEST_F(RateBlockTest, TwoFiltersInTwoProcessesShareOneRate)
{
    auto here = make_speed_filter();
    RateBlock::open_existing()->set_tenths(25);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child's filter is destroyed at the end of its inner scope, before _exit leaves without
    // returning into the test; the exit code carries the child's verdict.
    if (child == 0) {
        // The other process: its own filter finds the block and its rate, then writes another.
        int status = 0;
        {
            auto there = make_speed_filter();
            transform_one(*there);
            status = there->has_rate_block() && there->time_scale().Rate() == 2.5 ? 0 : 1;
            RateBlock::open_existing()->set_tenths(15);
        }
        _exit(status);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process's filter did not play 2.5";
    // The parent's filter still holds the block, so its next Transform reads the 1.5 the child
    // wrote.
    transform_one(*here);
    EXPECT_EQ(here->time_scale().Rate(), 1.5);
}
