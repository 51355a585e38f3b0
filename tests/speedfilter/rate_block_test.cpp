/*
 * Tests the shared rate block as raw bytes: its default name, its 18-byte layout, how a filter
 * reads the rate from it, and when it is reseeded or removed. Bytes 4-5 hold a signed base and
 * bytes 10-11 hold the base plus the rate in tenths, so a difference of 31 plays 3.1. A filter
 * reads the current rate when a sample passes through Transform. A forked process checks that
 * filters in two processes see each other's writes.
 */
#include "speedfilter/rate_block.h"
#include "platform/kernel/named_mapping.h"
#include "tests/platform/kernel/unique_name.h"
#include "tests/speedfilter/filter_chain.h"
#include "tests/support/own_rate_block.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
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

// The block's 18 bytes as another process sees them.
using BlockBytes = std::array<std::uint8_t, 18>;

// Opens the block by name, as an outside reader would; if no block of that name exists, the result
// stays all zero bytes.
BlockBytes block_bytes(const std::string& name)
{
    auto mapping = tuvi::kernel::NamedMapping::open_existing(name);
    BlockBytes bytes {};
    if (mapping)
        mapping->read(0, bytes);
    return bytes;
}

// The rate block as its other writers know it, in literal bytes rather than our own word
// constants: nine little-endian signed words, the base in bytes 4-5 (w2), the base plus the rate
// in tenths in bytes 10-11 (w5), filler in the rest.
constexpr BlockBytes k_writers_block {
    0x11, 0x11, 0x22, 0x22, // w0, w1: filler
    0x39, 0x30, // w2: the base, 12345
    0x33, 0x33, 0x44, 0x44, // w3, w4: filler
    0x58, 0x30, // w5: the base + 31
    0x66, 0x66, 0x77, 0x77, 0x08, 0x08, // w6, w7, w8: filler
};

}

TEST(RateBlockContract, TheBlockIsNamedAsItsOtherWritersKnowIt)
{
    // The value is copied before unsetenv, because the string getenv returned may not survive it.
    // It is put back only if it was set, so the name checked is the default one.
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
    // The block's backing file is exactly the 18 bytes of its nine words.
    EXPECT_EQ(std::filesystem::file_size(tuvi::test::shm_file("map", RateBlock::name())), 18u);
    const BlockBytes bytes = block_bytes(RateBlock::name());
    const int base = std::int16_t(bytes[4] | bytes[5] << 8);
    const int rate = std::int16_t(bytes[10] | bytes[11] << 8);
    EXPECT_GE(base, 0);
    EXPECT_LE(base, 30000);
    // A difference of 10 tenths is 1.0, whatever base was seeded.
    EXPECT_EQ(rate - base, 10);
}

TEST_F(RateBlockTest, TheFilterPlaysTheRateAnotherWriterLeftInWordsTwoAndFive)
{
    struct Case {
        const char* what;
        std::array<std::uint8_t, 2> base;
        std::array<std::uint8_t, 2> rate;
        double played;
    };
    // As little-endian signed words: 0x3039 (12345) to 0x3058 (12376) is 31; 0xFFFD (-3) to 0x0011
    // (17) is 20; 0x0100 to 0x0105 is 5.
    const Case cases[] = {
        { "3.1 over a base of 12345", { 0x39, 0x30 }, { 0x58, 0x30 }, 3.1 },
        { "2.0 from a negative base to a positive rate word: the words are signed", { 0xFD, 0xFF }, { 0x11, 0x00 }, 2.0 },
        { "0.5 over a base past one byte", { 0x00, 0x01 }, { 0x05, 0x01 }, 0.5 },
        { "a difference of 4 is replaced by a fresh block at 1.0", { 0x00, 0x00 }, { 0x04, 0x00 }, 1.0 },
    };
    for (const Case& c : cases) {
        // The case's bytes are written under this name before its filter exists, so the filter
        // opens that block instead of seeding one.
        const std::string name = tuvi::test::use_own_rate_block();
        BlockBytes bytes = k_writers_block;
        std::copy(c.base.begin(), c.base.end(), bytes.begin() + 4);
        std::copy(c.rate.begin(), c.rate.end(), bytes.begin() + 10);
        auto writer = tuvi::kernel::NamedMapping::create_or_open(name, bytes.size());
        writer->write(0, bytes);

        auto filter = make_speed_filter();
        // The rate is read at Transform, not when the filter is made.
        transform_one(*filter);
        EXPECT_DOUBLE_EQ(filter->time_scale().Rate(), c.played) << c.what;
    }
}

TEST_F(RateBlockTest, AWriterChangesOnlyBytesTenAndElevenOfAnotherWritersBlock)
{
    auto writer = tuvi::kernel::NamedMapping::create_or_open(RateBlock::name(), k_writers_block.size());
    writer->write(0, k_writers_block);

    RateBlock::open_existing()->set_tenths(25);
    BlockBytes expected = k_writers_block;
    // set_tenths rewrites only the rate word as base plus tenths: 12345 + 25 = 12370 = 0x3052,
    // stored low byte first. Every filler byte must stay as it was.
    expected[10] = 0x52; // 12345 + 25
    expected[11] = 0x30;
    EXPECT_EQ(block_bytes(RateBlock::name()), expected);
}

TEST(RateWords, ASeededBlockReadsOneWithFillersInRange)
{
    // Seeding is repeated fifty times, so the range checks cover many seeded blocks.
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
    // Off-grid (1.25), out-of-range (0.4, 8.1) and non-positive values give no tenths; so does NaN
    // below.
    for (const double off : { 0.4, 8.1, 1.25, -1.0, 0.0 })
        EXPECT_FALSE(rate_tenths(off)) << off;
    EXPECT_FALSE(rate_tenths(std::nan("")));
}

TEST_F(RateBlockTest, AWriterKeepsTheBaseItFinds)
{
    auto block = RateBlock::open_or_create();
    // existed() is false for the handle that created the block and true for a later one that found
    // it.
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
    // The filter made just above has already created the block, so open_existing finds it.
    RateBlock::open_existing()->set_tenths(30);
    transform_one(*first);
    EXPECT_EQ(first->time_scale().Rate(), 3.0);
    // Dropping the only filter closes the last handle, and the block no longer exists.
    first.reset();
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
    if (child == 0) {
        // The other process: its own filter finds the block and its rate, then writes another.
        int status = 0;
        {
            // The child's filter lives in an inner scope so that it is destroyed before _exit,
            // which runs no destructors or atexit handlers.
            auto there = make_speed_filter();
            transform_one(*there);
            status = there->has_rate_block() && there->time_scale().Rate() == 2.5 ? 0 : 1;
            RateBlock::open_existing()->set_tenths(15);
        }
        _exit(status);
    }
    // The child reports its check only through its exit code.
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process's filter did not play 2.5";
    // This process's filter still holds the block, so its next Transform reads the 1.5 the child
    // wrote.
    transform_one(*here);
    EXPECT_EQ(here->time_scale().Rate(), 1.5);
}
