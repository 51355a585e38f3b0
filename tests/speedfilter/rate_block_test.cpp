#include "speedfilter/rate_block.h"
#include "tests/speedfilter/filter_chain.h"
#include "tests/support/own_rate_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/wait.h>
#include <unistd.h>

using namespace tuvi::speedfilter;
using namespace tuvi::speedfilter::test;
using namespace tuvi::media;

namespace {

class RateBlockTest : public tuvi::test::FilterTest { };

// Runs one sample through the filter's Transform, as its streaming thread would.
void transform_one(SpeedFilter& filter)
{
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

TEST(RateWords, ASeededBlockReadsOneWithFillersInRange)
{
    for (int round = 0; round < 50; ++round) {
        const RateWords words = seeded_words();
        EXPECT_GE(words[k_base_word], 0);
        EXPECT_LE(words[k_base_word], k_max_seeded_base);
        EXPECT_EQ(words[k_rate_word] - words[k_base_word], 10);
        for (const std::int16_t word : words)
            EXPECT_GE(word, 0);
    }
}

TEST(RateWords, OnlyRatesOnTheTenthsGridFromHalfToEightFitTheBlock)
{
    EXPECT_EQ(rate_tenths(0.5), 5);
    EXPECT_EQ(rate_tenths(1.0), 10);
    EXPECT_EQ(rate_tenths(1.7), 17);
    EXPECT_EQ(rate_tenths(8.0), 80);
    for (const double off : { 0.4, 8.1, 1.25, -1.0, 0.0 })
        EXPECT_FALSE(rate_tenths(off)) << off;
    EXPECT_FALSE(rate_tenths(std::nan("")));
}

TEST_F(RateBlockTest, AWriterKeepsTheBaseItFinds)
{
    auto block = RateBlock::open_or_create();
    EXPECT_FALSE(block->existed());
    const RateWords seeded = block->words();
    block->set_tenths(25);
    RateWords expected = seeded;
    expected[k_rate_word] = static_cast<std::int16_t>(seeded[k_base_word] + 25);
    EXPECT_EQ(block->words(), expected);
    EXPECT_TRUE(RateBlock::open_existing()->existed());
}

TEST_F(RateBlockTest, TheBlockIsMadeAnewAfterItsLastHolderCloses)
{
    auto first = make_speed_filter();
    RateBlock::open_existing()->set_tenths(30);
    transform_one(*first);
    EXPECT_EQ(first->time_scale().rate(), 3.0);
    first.reset();
    EXPECT_EQ(RateBlock::open_existing(), nullptr);

    auto second = make_speed_filter();
    EXPECT_EQ(RateBlock::open_existing()->difference(), 10);
    transform_one(*second);
    EXPECT_EQ(second->time_scale().rate(), 1.0);
}

TEST_F(RateBlockTest, TwoFiltersInTwoProcessesShareOneRate)
{
    auto here = make_speed_filter();
    RateBlock::open_existing()->set_tenths(25);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other process: its own filter finds the block and its rate, then writes another.
        int status = 0;
        {
            auto there = make_speed_filter();
            transform_one(*there);
            status = there->has_rate_block() && there->time_scale().rate() == 2.5 ? 0 : 1;
            RateBlock::open_existing()->set_tenths(15);
        }
        _exit(status);
    }
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process's filter did not play 2.5";
    transform_one(*here);
    EXPECT_EQ(here->time_scale().rate(), 1.5);
}
