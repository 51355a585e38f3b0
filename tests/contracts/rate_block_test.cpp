// The rate block as its other writers know it: its name, its 18 bytes, the words a writer
// changes and the rates its grid carries.

#include "contracts/rate_block.h"
#include "tests/contracts/writers_rate_block.h"
#include "tests/platform/kernel/unique_name.h"
#include "tests/support/own_rate_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace tuvi::contracts;
using tuvi::test::BlockBytes;
using tuvi::test::block_bytes;
using tuvi::test::k_writers_block;

namespace {

// Each TEST_F below calls use_own_rate_block before it runs; the plain TEST cases get no such
// setup.
class RateBlockTest : public testing::Test {
protected:
    void SetUp() override { tuvi::test::use_own_rate_block(); }
};

}

TEST(RateBlockContract, TheBlockIsNamedAsItsOtherWritersKnowIt)
{
    // TUVI_RATE_BLOCK is saved and cleared so that name() returns its default, then put back only
    // if it had been set.
    const char* chosen = std::getenv("TUVI_RATE_BLOCK");
    const std::string kept = chosen ? chosen : "";
    unsetenv("TUVI_RATE_BLOCK");
    EXPECT_EQ(RateBlock::name(), "C5C39268-EDC2-8111-7211-5DC0302C7858");
    if (chosen)
        setenv("TUVI_RATE_BLOCK", kept.c_str(), 1);
}

TEST_F(RateBlockTest, AFreshBlockIsEighteenBytesAtRateOne)
{
    auto block = RateBlock::open_or_create();
    EXPECT_EQ(std::filesystem::file_size(tuvi::test::shm_file("map", RateBlock::name())), 18u);
    const BlockBytes bytes = block_bytes(RateBlock::name());
    // Each word is read little-endian and cast to int16 so that its sign is kept.
    const int base = std::int16_t(bytes[4] | bytes[5] << 8);
    const int rate = std::int16_t(bytes[10] | bytes[11] << 8);
    EXPECT_GE(base, 0);
    EXPECT_LE(base, 30000);
    // A fresh block holds rate one: the word at bytes 10-11 is the base plus 10 tenths, while the
    // base itself varies between 0 and 30000.
    EXPECT_EQ(rate - base, 10);
}

// The block is first filled with another writer's bytes; set_tenths(25) must then write the base
// 12345 plus 25, which is 12370 or 0x3052, into w5 and leave every other byte as it was found.
TEST_F(RateBlockTest, AWriterChangesOnlyBytesTenAndElevenOfAnotherWritersBlock)
{
    auto writer = tuvi::kernel::NamedMapping::create_or_open(RateBlock::name(), k_writers_block.size());
    writer->write(0, k_writers_block);

    RateBlock::open_existing()->set_tenths(25);
    BlockBytes expected = k_writers_block;
    expected[10] = 0x52; // 12345 + 25
    expected[11] = 0x30;
    EXPECT_EQ(block_bytes(RateBlock::name()), expected);
}

TEST(RateWords, ASeededBlockReadsOneWithFillersInRange)
{
    // The seed varies, so fifty rounds are drawn, and each must give non-negative words, a base
    // within k_max_seeded_base and a rate word ten above the base.
    for (int round = 0; round < 50; ++round) {
        const RateWords words = seeded_words();
        EXPECT_GE(words[k_base_word], 0);
        EXPECT_LE(words[k_base_word], k_max_seeded_base);
        EXPECT_EQ(words[k_rate_word] - words[k_base_word], 10);
        for (const std::int16_t word : words)
            EXPECT_GE(word, 0);
    }
}

// Only rates from 0.5 to 8.0 on the 0.1 grid map to tenths, so 1.7 gives 17; 1.25 is off the grid,
// 0.4 and 8.1 are out of range, and NaN gives none.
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

// A block this test creates reports existed() false; set_tenths keeps the seeded base and writes
// base + 25 into the rate word, and a second open then reports that the block existed.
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


// A difference between the words is played only within 5 to 80 tenths; 4, 81, 0 and negative
// differences give no rate.
TEST(RateWords, ADifferenceIsPlayedAsItsTenthsOnlyFromFiveToEighty)
{
    EXPECT_EQ(played_rate(5), tenths_rate(5));
    EXPECT_EQ(played_rate(14), tenths_rate(14));
    EXPECT_EQ(played_rate(80), tenths_rate(80));
    for (const int off : { 4, 81, 0, -10 })
        EXPECT_FALSE(played_rate(off)) << off;
}
