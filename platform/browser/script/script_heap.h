#pragma once

// One Duktape heap: the script engine of one window, and the one place (with the rest of this
// folder) that speaks to the engine. The browser reaches script values only through ScriptRef
// handles and native functions only through NativeCall. Every way into script goes through a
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

#include "platform/browser/script/native_call.h"
#include "platform/browser/script/script_limits.h"
#include "platform/browser/script/script_memory.h"
#include "platform/browser/script/script_value.h"
#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct duk_hthread;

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

// What the page does with attachEvent and detachEvent of an automation object's script object
// (event_bindings.h).
class ScriptEventBinder {
public:
    virtual void attach(com::IDispatch& object, std::u16string_view name, const ScriptRef& handler) = 0;
    virtual bool detach(com::IDispatch& object, std::u16string_view name, const ScriptRef& handler) = 0;

protected:
    ~ScriptEventBinder() = default;
};

class ScriptHeap {
public:
    explicit ScriptHeap(void* owner, ScriptLimits limits = {}, ScriptClock clock = thread_processor_ms);
    ~ScriptHeap();
    ScriptHeap(const ScriptHeap&) = delete;
    ScriptHeap& operator=(const ScriptHeap&) = delete;

    static void* owner_of(duk_hthread* context);

    // Who binds the event handlers of automation objects' script objects; none refuses them.
    void set_event_binder(ScriptEventBinder* binder) { m_event_binder = binder; }
    ScriptEventBinder* event_binder() const { return m_event_binder; }

    // Compiles `source` as a program and runs it in the global scope (its var and function
    // declarations become globals).
    std::optional<ScriptError> run_program(std::string_view source, const std::string& file, int first_line);

    // Compiles `source`, the text of one function expression, into `function`.
    std::optional<ScriptError> compile_function(std::string_view source, const std::string& file, int first_line,
        ScriptRef& function);

    // Calls `function` with `this` undefined and the arguments given. An error that carries no
    // place of its own (a thrown string) is placed at `file`:`line`.
    std::optional<ScriptError> call(const ScriptRef& function, std::span<const ScriptRef> args,
        const std::string& file, int line);
    std::optional<ScriptError> call(const ScriptRef& function, std::span<const com::Variant> args,
        const std::string& file, int line);

    // Sets the global `name` (script text) to `value`, or reads the global's value. Protected: a
    // page may have made the global read-only or given it an accessor of its own.
    std::optional<ScriptError> put_global(std::string_view name, const ScriptRef& value, const std::string& file,
        int line);
    std::optional<ScriptError> get_global(std::string_view name, ScriptRef& value, const std::string& file, int line);

    // Values made here: the global object, a new object (with Object.prototype), a text, a
    // script object for an automation object (dispatch_object.h).
    ScriptRef global_object();
    ScriptRef new_object();
    ScriptRef text(std::string_view utf8);
    ScriptRef dispatch(com::ComPtr<com::IDispatch> object);

    bool is_callable(const ScriptRef& value) const;
    bool is_string(const ScriptRef& value) const;
    // Strict equality.
    bool same(const ScriptRef& a, const ScriptRef& b) const;
    // A string value as script text, empty for any other value.
    std::string script_text(const ScriptRef& value) const;

    // `name` (UTF-8) of `object` becomes `value`: by define(), a plain data property that runs no
    // setter a page may have put on a prototype; by put(), an assignment, as a script's own.
    void define(const ScriptRef& object, std::string_view name, const ScriptRef& value);
    void put(const ScriptRef& object, std::string_view name, const ScriptRef& value);
    // Defines `name` on `object` as a function running `body` that takes `nargs` arguments
    // (k_any_arguments: any number).
    void define_function(const ScriptRef& object, std::string_view name, NativeBody body, int nargs);
    // Marks `object` with a whole number under a name scripts cannot reach (NativeCall::this_mark).
    void mark(const ScriptRef& object, std::string_view mark, int value);

    size_t memory_in_use() const { return m_memory.in_use(); }

    // The engine's question: has the running script used up its time? Once it has, the answer
    // stays yes until control is back outside the engine, so that no catch block goes on.
    bool overran();

    // Engine-level, for the code of this folder only: the heap of an engine context; holds the
    // value on the stack top (popping it); pushes a held value (undefined for none).
    static ScriptHeap& of(duk_hthread* context);
    ScriptRef hold();
    void push(const ScriptRef& value) const;

private:
    friend struct ScriptRef::Slot;

    // Marks the time spent inside the engine, from the outermost entry to its return.
    class Entry;

    // The engine's allocation functions, counting in m_memory; `heap` is the ScriptHeap.
    static void* allocate(void* heap, size_t size);
    static void* reallocate(void* heap, void* block, size_t size);
    static void release(void* heap, void* block);

    // Leaves the compiled function on the stack, or the error value when it returns false.
    bool compile(std::string_view source, const std::string& file, int first_line, unsigned flags);
    // Calls the function below `nargs` arguments on the stack and pops them all.
    std::optional<ScriptError> call_on_stack(int nargs, const std::string& file, int line);
    // Takes the error value on the stack top (popping it) as a ScriptError. An error the heap's
    // limits caused says which limit.
    ScriptError take_error(const std::string& file, int line);

    // Lets a held value go.
    void forget(uint32_t index);

    void* m_owner { nullptr };
    ScriptLimits m_limits;
    ScriptClock m_clock;
    ScriptMemory m_memory { m_limits.memory_bytes };
    int m_entries { 0 };
    int64_t m_entered_ms { 0 };
    bool m_overran { false };
    uint32_t m_last_slot { 0 };
    ScriptEventBinder* m_event_binder { nullptr };
    duk_hthread* m_context { nullptr };
};

}
