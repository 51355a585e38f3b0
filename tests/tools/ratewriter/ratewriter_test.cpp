#include "platform/kernel/named_mapping.h"
#include "contracts/rate_block.h"
#include "tests/support/own_rate_block.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

using namespace tuvi::contracts;
using tuvi::test::run_program;

namespace {

class RatewriterTest : public testing::Test {
protected:
    void SetUp() override { tuvi::test::use_own_rate_block(); }

    static tuvi::test::ProgramRun ratewriter(const std::vector<std::string>& arguments)
    {
        return run_program(RATEWRITER_PROGRAM, arguments);
    }
};

}

TEST_F(RatewriterTest, SetsTheRateKeepingTheBaseAndShowsTheWords)
{
    auto held = RateBlock::open_or_create();
    const RateWords before = held->words();
    const auto set = ratewriter({ "2.3" });
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.err, "");
    EXPECT_EQ(held->words()[k_base_word], before[k_base_word]);
    EXPECT_EQ(held->difference(), 23);

    const auto shown = ratewriter({ "--show" });
    ASSERT_EQ(shown.status, 0) << shown.err;
    std::ostringstream expected;
    expected << "rate 2.3\nwords";
    for (const std::int16_t word : held->words())
        expected << ' ' << word;
    expected << '\n';
    EXPECT_EQ(shown.out, expected.str());

    held->set_tenths(10);
    held->set_word(k_rate_word, static_cast<std::int16_t>(before[k_base_word] - 2));
    EXPECT_EQ(ratewriter({ "--show" }).out.rfind("rate none (w5 - w2 is -2;", 0), 0u);
}

TEST_F(RatewriterTest, RefusesWhatItCannotWriteWithOneLine)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    const Case cases[] = {
        { { "1.25" }, "RATE must be a number from 0.5 to 8.0 in steps of 0.1, not '1.25'" },
        { { "0.4" }, "not '0.4'" },
        { { "8.1" }, "not '8.1'" },
        { { "fast" }, "not 'fast'" },
        { { "-1" }, "not '-1'" },
        { {}, "give either a RATE or --show" },
        { { "1.5", "2.0" }, "one RATE only" },
        { { "--show", "1.5" }, "give either a RATE or --show" },
        { { "--show", "--hold" }, "--hold goes with a RATE" },
        { { "--fast" }, "unknown option '--fast'" },
        { { "--show" }, "there is no rate block" },
    };
    for (const Case& c : cases) {
        const auto run = ratewriter(c.arguments);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_EQ(run.err.rfind("ratewriter: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(RateBlock::open_existing(), nullptr) << "a refused command leaves no block";
}

TEST_F(RatewriterTest, WithoutAHolderTheBlockGoesAndHoldKeepsItUntilInterrupted)
{
    const auto alone = ratewriter({ "1.5" });
    EXPECT_EQ(alone.status, 0);
    EXPECT_NE(alone.err.find("--hold keeps it"), std::string::npos) << alone.err;
    EXPECT_EQ(RateBlock::open_existing(), nullptr);

    int notes[2];
    ASSERT_EQ(pipe(notes), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, notes[1], 2);
    posix_spawn_file_actions_addclose(&actions, notes[0]);
    std::string program = RATEWRITER_PROGRAM;
    std::string rate = "3.0";
    std::string hold = "--hold";
    char* argv[] = { program.data(), rate.data(), hold.data(), nullptr };
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(notes[1]);
    // The note comes once the rate is written.
    std::string note;
    char c = 0;
    while (read(notes[0], &c, 1) == 1 && c != '\n')
        note += c;
    EXPECT_EQ(note, "ratewriter: holding the rate block at 3.0 until interrupted");

    auto block = RateBlock::open_existing();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->difference(), 30);
    block.reset();
    kill(pid, SIGINT);
    int status = -1;
    waitpid(pid, &status, 0);
    close(notes[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(RateBlock::open_existing(), nullptr);
}
