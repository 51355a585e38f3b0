#pragma once

// One Duktape heap: the script engine of one window. Every way into script goes through a
// protected call here, so a script error comes back as a ScriptError and never unwinds C++
// frames. Sources are script text (CESU-8, script_text.h); a source whose first line is line N
// of its file is compiled behind N - 1 empty lines, so the engine's own line numbers, in errors
// and stack traces alike, count in that file. The window that owns the heap is its `owner`,
// which native functions get back with owner_of(). UI thread only.
//
// The heap keeps its script within ScriptLimits: memory through a counting allocator, run time
// through the engine's interrupt check, which asks overran() now and then while bytecode runs.
// Run time is measured from the moment control goes into the engine from outside until it comes
// back; calls into the heap from inside a native function count with the call that led there.

#include "platform/browser/script_limits.h"
#include "platform/browser/script_memory.h"

#include <duktape.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tuvi::browser {

// An uncaught script error. Texts are UTF-8.
struct ScriptError {
    std::string file;
    int line { 0 };
    std::string message; // as the error converts to text: "ReferenceError: identifier 'x' undefined"

    // "FILE:LINE: MESSAGE", the line a report shows.
    std::string report() const;
};

// Milliseconds from an arbitrary start; the heap measures run time with it.
using ScriptClock = std::function<int64_t()>;

// The calling thread's processor time.
int64_t thread_processor_ms();

class ScriptHeap {
public:
    explicit ScriptHeap(void* owner, ScriptLimits limits = {}, ScriptClock clock = thread_processor_ms);
    ~ScriptHeap();
    ScriptHeap(const ScriptHeap&) = delete;
    ScriptHeap& operator=(const ScriptHeap&) = delete;

    duk_context* context() const { return m_context; }
    static void* owner_of(duk_context* context);

    // Compiles `source` as a program and runs it in the global scope (its var and function
    // declarations become globals).
    std::optional<ScriptError> run_program(std::string_view source, const std::string& file, int first_line);

    // Compiles `source`, the text of one function expression, and leaves the function on the
    // stack; on failure leaves nothing.
    std::optional<ScriptError> compile_function(std::string_view source, const std::string& file, int first_line);

    // Calls the function that stands below `nargs` arguments on the stack, with `this`
    // undefined, and pops it, its arguments and its result. An error that carries no place of
    // its own (a thrown string) is placed at `file`:`line`.
    std::optional<ScriptError> call(int nargs, const std::string& file, int line);

    // Sets the global `name` (script text) to the value on the stack top, which it pops; or
    // pushes the global's value. Protected: a page may have made the global read-only or given it
    // an accessor of its own. On failure nothing is left on the stack.
    std::optional<ScriptError> put_global(std::string_view name, const std::string& file, int line);
    std::optional<ScriptError> push_global(std::string_view name, const std::string& file, int line);

    // Takes the error value on the stack top (popping it) as a ScriptError. An error the heap's
    // limits caused says which limit.
    ScriptError take_error(const std::string& file, int line);

    size_t memory_in_use() const { return m_memory.in_use(); }

    // The engine's question: has the running script used up its time? Once it has, the answer
    // stays yes until control is back outside the engine, so that no catch block goes on.
    bool overran();

private:
    // Marks the time spent inside the engine, from the outermost entry to its return.
    class Entry;

    // The engine's allocation functions, counting in m_memory; `heap` is the ScriptHeap.
    static void* allocate(void* heap, duk_size_t size);
    static void* reallocate(void* heap, void* block, duk_size_t size);
    static void release(void* heap, void* block);

    // Leaves the compiled function on the stack, or the error value when it returns false.
    bool compile(std::string_view source, const std::string& file, int first_line, unsigned flags);

    void* m_owner { nullptr };
    ScriptLimits m_limits;
    ScriptClock m_clock;
    ScriptMemory m_memory { m_limits.memory_bytes };
    int m_entries { 0 };
    int64_t m_entered_ms { 0 };
    bool m_overran { false };
    duk_context* m_context { nullptr };
};

}
