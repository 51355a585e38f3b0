#include "platform/browser/script/script_heap.h"
#include "platform/browser/script/script_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tuvi;
using namespace tuvi::browser;

namespace {

// What the native functions of these tests saw, through the heap's owner.
struct Seen {
    std::vector<std::string> texts;
    ScriptRef kept;
};

Seen& seen_by(NativeCall& call)
{
    return *static_cast<Seen*>(call.owner());
}

// note(a, b, ...): notes each argument as String() gives it and gives their count.
void note(NativeCall& call)
{
    for (size_t i = 0; i < call.count(); ++i)
        seen_by(call).texts.push_back(call.display_text(i));
    call.give(static_cast<int>(call.count()));
}

// keep(value): holds the value; refuses anything but a function.
void keep(NativeCall& call)
{
    if (!call.is_callable(0))
        call.fail("keep takes a function, 글 included");
    seen_by(call).kept = call.keep(0);
}

struct HeapBench {
    ScriptHeap heap { &seen };
    // After the heap: what it holds lets go before the heap goes.
    Seen seen;

    HeapBench()
    {
        ScriptRef global = heap.global_object();
        heap.define_function(global, "note", note, k_any_arguments);
        heap.define_function(global, "keep", keep, 1);
    }

    std::optional<ScriptError> run(const std::string& source)
    {
        return heap.run_program(utf8_to_script(source), "test.js", 1);
    }
};

}

TEST(ScriptHeap, NativeFunctionsReadTheirArgumentsAndGiveResults)
{
    HeapBench bench;
    ASSERT_FALSE(bench.run("note(note('한글', 2.5, null, {toString: function() { return 'own'; }}));"));
    EXPECT_EQ(bench.seen.texts, (std::vector<std::string> { "한글", "2.5", "null", "own", "4" }));
}

TEST(ScriptHeap, AFailingNativeFunctionThrowsAnErrorTheScriptCanCatch)
{
    HeapBench bench;
    ASSERT_FALSE(bench.run("try { keep(1); } catch (e) { note(e instanceof Error, e.message); }"));
    EXPECT_EQ(bench.seen.texts, (std::vector<std::string> { "true", "keep takes a function, 글 included" }));
    std::optional<ScriptError> error = bench.run("\nkeep('x');");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 2) << "placed at the calling line";
}

TEST(ScriptHeap, AHeldFunctionOutlivesTheScriptAndACollectionAndIsCalledLater)
{
    HeapBench bench;
    ASSERT_FALSE(bench.run("(function () { var prefix = 'got '; keep(function (a, b) { note(prefix + a + b); }); })();"
                           "Duktape.gc(); Duktape.gc();"));
    ScriptRef kept = bench.seen.kept;
    ASSERT_TRUE(kept);
    EXPECT_TRUE(bench.heap.is_callable(kept));
    EXPECT_FALSE(bench.heap.is_string(kept));
    std::vector<ScriptRef> args { bench.heap.text("가"), bench.heap.text("b") };
    EXPECT_FALSE(bench.heap.call(kept, args, "test.js", 1));
    std::vector<com::Variant> variants { com::Variant(1), com::Variant(u"z") };
    EXPECT_FALSE(bench.heap.call(kept, variants, "test.js", 1));
    EXPECT_EQ(bench.seen.texts, (std::vector<std::string> { "got 가b", "got 1z" }));
    EXPECT_TRUE(bench.heap.same(kept, bench.seen.kept));
    EXPECT_FALSE(bench.heap.same(kept, args[0]));
}

TEST(ScriptHeap, GlobalsAreSetAndReadThroughHeldValues)
{
    HeapBench bench;
    ScriptRef object = bench.heap.new_object();
    bench.heap.put(object, "name", bench.heap.text("강의"));
    ASSERT_FALSE(bench.heap.put_global("lecture", object, "test.js", 1));
    ASSERT_FALSE(bench.run("note(lecture.name); var answer = 'yes';"));
    ScriptRef answer;
    ASSERT_FALSE(bench.heap.get_global("answer", answer, "test.js", 1));
    EXPECT_EQ(script_to_utf8(bench.heap.script_text(answer)), "yes");
    EXPECT_EQ(bench.seen.texts, (std::vector<std::string> { "강의" }));

    ASSERT_FALSE(bench.run("Object.defineProperty(this, 'locked', { value: 1, writable: false });"));
    std::optional<ScriptError> refused = bench.heap.put_global("locked", answer, "test.js", 7);
    ASSERT_TRUE(refused) << "a read-only global refuses, as an error and not a crash";
}
