#include "platform/browser/script/script_heap.h"
#include "tests/platform/browser/browser_bench.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tuvi;
using namespace tuvi::browser;
using namespace tuvi::test;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// A clock that moves on by a millisecond each time it is read, so that a script that never
// returns runs out of time after as many interrupt checks as its limit has milliseconds.
struct ReadCountingClock {
    int64_t reads { 0 };
    ScriptClock clock()
    {
        return [this] { return ++reads; };
    }
};

ScriptLimits limits(int run_ms, size_t memory_bytes = k_default_script_memory_bytes)
{
    return { std::chrono::milliseconds(run_ms), memory_bytes };
}

}

TEST(ScriptLimits, AScriptThatNeverReturnsIsStoppedAtItsLineAndTheHeapGoesOn)
{
    const char* const loops[] = {
        "var n = 0;\nwhile (true) { ++n; }",
        // A catch block cannot keep it going: the stop is thrown again as soon as it runs.
        "for (;;) {\n try { while (true) {} } catch (e) { }\n}",
        "function spin() { for (;;) {} }\nspin();",
    };
    for (const char* source : loops) {
        ReadCountingClock clock;
        ScriptHeap heap(nullptr, limits(20), clock.clock());
        std::optional<ScriptError> error = heap.run_program(source, "page.html", 10);
        ASSERT_TRUE(error) << source;
        EXPECT_EQ(error->file, "page.html");
        EXPECT_GE(error->line, 10);
        EXPECT_LE(error->line, 12);
        EXPECT_THAT(error->message, StartsWith("the script was stopped: it ran for more than 0.02 s without returning"));
        EXPECT_FALSE(heap.run_program("var after = 1;", "page.html", 20)) << "the next run starts afresh";
    }
}

TEST(ScriptLimits, RunTimeCountsFromTheOutermostEntryUntilItReturns)
{
    ReadCountingClock clock;
    ScriptHeap heap(nullptr, limits(10), clock.clock());
    // Short scripts, however many, each start with a full allowance.
    for (int i = 0; i < 10; ++i)
        ASSERT_FALSE(heap.run_program("var x = 0; for (var i = 0; i < 60000; ++i) x += i;", "page.html", 1));
    EXPECT_GT(clock.reads, 10) << "together they ran longer than one may";
}

TEST(ScriptLimits, AHeapPastItsMemoryLimitGivesTheScriptAnErrorAndLivesOn)
{
    const size_t limit = size_t(16) << 20;
    ScriptHeap heap(nullptr, limits(60'000, limit));
    // The reproducer: a string doubled until something gives.
    std::optional<ScriptError> error
        = heap.run_program("var s = 'x';\nwhile (true) { s = s + s; }", "page.html", 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 2);
    EXPECT_THAT(error->message, HasSubstr("would hold more than 16 MB"));
    EXPECT_LE(heap.memory_in_use(), limit);

    // The script may catch it, and the heap works on once the garbage is gone.
    EXPECT_FALSE(heap.run_program("s = null; var caught = false;\n"
                                  "try { var t = 'y'; while (true) t = t + t; } catch (e) { caught = true; }\n"
                                  "t = null; if (!caught) throw 'not caught';",
        "page.html", 1));
    EXPECT_FALSE(heap.run_program("var small = new Array(1000).join('z');", "page.html", 1));
}

TEST(ScriptLimits, APageWhoseScriptsSpinIsReportedAndItsTimersStillRun)
{
    BrowserBench bench;
    bench.browser.set_script_limits(limits(50));
    bench.open("spin.html", R"html(<html><body>
<script>while (true) {}</script>
<script>console.log('next script');
var ticks = 0;
setInterval(function () {
  ++ticks;
  console.log('tick ' + ticks); for (;;) {}
}, 100);</script>
</body></html>)html");
    ASSERT_FALSE(bench.problems.empty());
    EXPECT_THAT(bench.problems[0], StartsWith(bench.page_path("spin.html").string() + ":2: the script was stopped"));

    bench.clock.advance(200);
    EXPECT_THAT(bench.console, testing::ElementsAre("next script", "tick 1", "tick 2"));
    ASSERT_EQ(bench.problems.size(), 3u);
    EXPECT_THAT(bench.problems[2], HasSubstr("spin.html:7: the script was stopped"));
}
