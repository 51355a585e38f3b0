/*
 * Runs script for one window on a single Duktape heap, which gets this ScriptHeap as its udata so
 * the allocator functions and the overrun hook can reach it. Each value C++ keeps is stored in a
 * stash table under a slot index that only grows, and the ScriptRef slot deletes that entry when
 * it is let go. Methods that run script open an Entry, so the outermost entry restarts the
 * run-time clock and clears the overrun and refusal flags. Failures go through take_error, which
 * turns the error value into a ScriptError and names the limit that caused it. Every function made
 * by define_function shares run_body as its C entry.
 */
#include "platform/browser/script/script_heap.h"

#include "platform/base/format.h"
#include "platform/browser/script/dispatch_object.h"
#include "platform/browser/script/native_function.h"
#include "platform/browser/script/script_text.h"
#include "platform/browser/script/script_variant.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tuvi::browser {

namespace {

// In the heap's stash: { slot index: a value held from C++ }.
constexpr const char* k_held_key = DUK_HIDDEN_SYMBOL("held");
// On a function made by define_function: its NativeBody.
constexpr const char* k_body_key = DUK_HIDDEN_SYMBOL("body");

// Only reached by an error outside every protected call, which the heap never makes.
void fatal(void*, const char* message)
{
    std::fprintf(stderr, "script engine failure: %s\n", message ? message : "(no message)");
    std::abort();
}

// [value] -> [fileName, lineNumber] of an error value (undefined for others); run protected,
// since a script may have given its error object getters of its own.
duk_ret_t place_of_error(duk_context* context, void*)
{
    // A value that is not an error, such as a thrown string, yields two undefineds, so take_error
    // keeps the caller's file and line.
    if (!duk_is_error(context, -1)) {
        duk_push_undefined(context);
        duk_push_undefined(context);
        return 2;
    }
    // The second read uses -2 because the first push moved the error down one; a script's getters
    // may run here, which is why this runs protected.
    duk_get_prop_string(context, -1, "fileName");
    duk_get_prop_string(context, -2, "lineNumber");
    return 2;
}

// Carries the name into the safe-call functions, which take only a void pointer.
struct GlobalName {
    std::string_view name;
};

// Pops the value the caller pushed into the global; a read-only global or a throwing setter is
// caught by the surrounding duk_safe_call.
duk_ret_t put_global_protected(duk_context* context, void* global)
{
    std::string_view name = static_cast<GlobalName*>(global)->name;
    duk_put_global_lstring(context, name.data(), name.size());
    return 0;
}

duk_ret_t push_global_protected(duk_context* context, void* global)
{
    std::string_view name = static_cast<GlobalName*>(global)->name;
    duk_get_global_lstring(context, name.data(), name.size());
    return 1;
}

void push_held_table(duk_context* context)
{
    // Creates the held table on first use.
    push_stash_object(context, k_held_key);
}

int run_body(duk_context* context)
{
    // Reads the NativeBody that define_function stored on the function being called, then pops
    // both pushed values so the body sees only its arguments.
    duk_push_current_function(context);
    duk_get_prop_string(context, -1, k_body_key);
    auto body = reinterpret_cast<NativeBody>(duk_get_pointer(context, -1));
    duk_pop_2(context);
    return call_native_body(context, body);
}

// The value at `index` as text, as String(value) gives it, leaving the value as it is.
std::string text_at(duk_context* context, duk_idx_t index)
{
    // Works on a copy because coercion replaces the value in place; the safe coercion also catches
    // an error that a toString throws.
    duk_dup(context, index);
    duk_size_t length = 0;
    const char* text = duk_safe_to_lstring(context, -1, &length);
    std::string utf8 = script_to_utf8(std::string_view(text, length));
    duk_pop(context);
    return utf8;
}

}

std::string ScriptError::report() const
{
    return file + ":" + std::to_string(line) + ": " + message;
}

int64_t thread_processor_ms()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Processor time of this thread only; for example, 2 s and 345,678,901 ns give 2345 ms.
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

class ScriptHeap::Entry {
public:
    explicit Entry(ScriptHeap& heap)
        : m_heap(heap)
    {
        // Only the outermost entry restarts the clock and clears the flags, so nested entries made
        // from native functions count against the call that led to them.
        if (m_heap.m_entries++ == 0) {
            m_heap.m_entered_ms = m_heap.m_clock();
            m_heap.m_overran = false;
            m_heap.m_memory.forget_refusal();
        }
    }
    ~Entry() { --m_heap.m_entries; }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

private:
    ScriptHeap& m_heap;
};

// The heap is the engine's heap_udata, which its allocation functions and its interrupt check get.
ScriptRef::Slot::~Slot()
{
    // Runs when the last owner of the shared slot drops it, so the engine may then collect the
    // value.
    heap.forget(index);
}

ScriptHeap::ScriptHeap(void* owner, ScriptLimits limits, ScriptClock clock)
    : m_owner(owner)
    , m_limits(limits)
    , m_clock(std::move(clock))
    , m_context(duk_create_heap(&allocate, &reallocate, &release, this, &fatal))
{
    // fatal aborts the process, so a heap that cannot be created is never used.
    if (!m_context)
        fatal(nullptr, "cannot create a heap");
}

ScriptHeap::~ScriptHeap()
{
    duk_destroy_heap(m_context);
}

ScriptHeap& ScriptHeap::of(duk_hthread* context)
{
    duk_memory_functions functions {};
    duk_get_memory_functions(context, &functions);
    // Recovers the ScriptHeap from the udata given to duk_create_heap.
    return *static_cast<ScriptHeap*>(functions.udata);
}

void* ScriptHeap::owner_of(duk_hthread* context)
{
    return of(context).m_owner;
}

void* ScriptHeap::allocate(void* heap, size_t size)
{
    return static_cast<ScriptHeap*>(heap)->m_memory.allocate(size);
}

void* ScriptHeap::reallocate(void* heap, void* block, size_t size)
{
    return static_cast<ScriptHeap*>(heap)->m_memory.reallocate(block, size);
}

void ScriptHeap::release(void* heap, void* block)
{
    static_cast<ScriptHeap*>(heap)->m_memory.release(block);
}

bool ScriptHeap::overran()
{
    // Checked only inside the engine and never reset here. For example, with a 5000 ms limit and
    // entry at 1000 ms, a clock of 6001 ms gives 5001 > 5000, so the script has overran.
    if (!m_overran && m_entries > 0)
        m_overran = m_clock() - m_entered_ms > m_limits.run_time.count();
    return m_overran;
}

std::optional<ScriptError> ScriptHeap::run_program(std::string_view source, const std::string& file, int first_line)
{
    Entry entry(*this);
    if (!compile(source, file, first_line, 0))
        return take_error(file, first_line);
    // With no arguments the compiled program runs with this undefined.
    return call_on_stack(0, file, first_line);
}

std::optional<ScriptError> ScriptHeap::compile_function(std::string_view source, const std::string& file,
    int first_line, ScriptRef& function)
{
    Entry entry(*this);
    if (!compile(source, file, first_line, DUK_COMPILE_FUNCTION))
        return take_error(file, first_line);
    // hold() pops the compiled function into a slot.
    function = hold();
    return std::nullopt;
}

std::optional<ScriptError> ScriptHeap::call(const ScriptRef& function, std::span<const ScriptRef> args,
    const std::string& file, int line)
{
    push(function);
    for (const ScriptRef& arg : args)
        push(arg);
    return call_on_stack(static_cast<int>(args.size()), file, line);
}

std::optional<ScriptError> ScriptHeap::call(const ScriptRef& function, std::span<const com::Variant> args,
    const std::string& file, int line)
{
    push(function);
    for (const com::Variant& arg : args)
        push_variant(m_context, arg);
    return call_on_stack(static_cast<int>(args.size()), file, line);
}

std::optional<ScriptError> ScriptHeap::call_on_stack(int nargs, const std::string& file, int line)
{
    Entry entry(*this);
    duk_push_undefined(m_context);
    // Puts undefined as this between the function and its arguments. For example, with nargs 2 the
    // stack [f, a, b] becomes [f, undefined, a, b].
    duk_insert(m_context, -nargs - 1);
    if (duk_pcall_method(m_context, nargs) != DUK_EXEC_SUCCESS)
        return take_error(file, line);
    // On success, the one return value is discarded.
    duk_pop(m_context);
    return std::nullopt;
}

std::optional<ScriptError> ScriptHeap::put_global(std::string_view name, const ScriptRef& value,
    const std::string& file, int line)
{
    Entry entry(*this);
    push(value);
    GlobalName global { name };
    if (duk_safe_call(m_context, &put_global_protected, &global, 1, 1) != DUK_EXEC_SUCCESS)
        return take_error(file, line);
    // duk_safe_call leaves one result, padded with undefined, because the function returned none.
    duk_pop(m_context);
    return std::nullopt;
}

std::optional<ScriptError> ScriptHeap::get_global(std::string_view name, ScriptRef& value, const std::string& file,
    int line)
{
    Entry entry(*this);
    GlobalName global { name };
    if (duk_safe_call(m_context, &push_global_protected, &global, 0, 1) != DUK_EXEC_SUCCESS)
        return take_error(file, line);
    // The global's value that the safe call left becomes a held slot.
    value = hold();
    return std::nullopt;
}

ScriptRef ScriptHeap::global_object()
{
    duk_push_global_object(m_context);
    return hold();
}

ScriptRef ScriptHeap::new_object()
{
    duk_push_object(m_context);
    return hold();
}

ScriptRef ScriptHeap::text(std::string_view utf8)
{
    push_utf8(m_context, utf8);
    return hold();
}

ScriptRef ScriptHeap::dispatch(com::ComPtr<com::IDispatch> object)
{
    push_dispatch(m_context, std::move(object));
    return hold();
}

bool ScriptHeap::is_callable(const ScriptRef& value) const
{
    // Each query pushes a copy and pops it again, so the stack stays as it was.
    push(value);
    bool callable = duk_is_callable(m_context, -1);
    duk_pop(m_context);
    return callable;
}

bool ScriptHeap::is_string(const ScriptRef& value) const
{
    push(value);
    bool string = duk_is_string(m_context, -1);
    duk_pop(m_context);
    return string;
}

bool ScriptHeap::same(const ScriptRef& a, const ScriptRef& b) const
{
    push(a);
    push(b);
    bool same = duk_strict_equals(m_context, -2, -1);
    duk_pop_2(m_context);
    return same;
}

std::string ScriptHeap::script_text(const ScriptRef& value) const
{
    push(value);
    std::string text(script_text_at(m_context, -1));
    duk_pop(m_context);
    return text;
}

void ScriptHeap::define(const ScriptRef& object, std::string_view name, const ScriptRef& value)
{
    push(object);
    push(value);
    // Turned into a std::string for a NUL-terminated name.
    define_value(m_context, -2, std::string(name).c_str());
    duk_pop(m_context);
}

void ScriptHeap::put(const ScriptRef& object, std::string_view name, const ScriptRef& value)
{
    push(object);
    push(value);
    duk_put_prop_lstring(m_context, -2, name.data(), name.size());
    duk_pop(m_context);
}

void ScriptHeap::define_function(const ScriptRef& object, std::string_view name, NativeBody body, int nargs)
{
    push(object);
    // k_any_arguments maps to DUK_VARARGS; the native wrapper turns a k_throw from the body into a
    // script throw.
    duk_push_c_function(m_context, native<run_body>, nargs == k_any_arguments ? DUK_VARARGS : nargs);
    duk_push_pointer(m_context, reinterpret_cast<void*>(body));
    duk_put_prop_string(m_context, -2, k_body_key);
    // define_value pops the function, leaving the object, which the next line pops.
    define_value(m_context, -2, std::string(name).c_str());
    duk_pop(m_context);
}

void ScriptHeap::mark(const ScriptRef& object, std::string_view mark, int value)
{
    push(object);
    duk_push_int(m_context, value);
    // A hidden-symbol key that scripts cannot name.
    std::string key = mark_key(mark);
    duk_put_prop_lstring(m_context, -2, key.data(), key.size());
    duk_pop(m_context);
}

ScriptRef ScriptHeap::hold()
{
    // Pre-increment makes 1 the first slot index.
    uint32_t index = ++m_last_slot;
    push_held_table(m_context);
    // [value, table] becomes [table, value], so put_prop_index pops the value into the table.
    duk_swap_top(m_context, -2);
    duk_put_prop_index(m_context, -2, index);
    duk_pop(m_context);
    return ScriptRef(std::make_shared<const ScriptRef::Slot>(*this, index));
}

void ScriptHeap::push(const ScriptRef& value) const
{
    // An empty ScriptRef reads as undefined.
    if (!value) {
        duk_push_undefined(m_context);
        return;
    }
    push_held_table(m_context);
    duk_get_prop_index(m_context, -1, value.m_slot->index);
    // Removes the table, leaving only the value.
    duk_remove(m_context, -2);
}

void ScriptHeap::forget(uint32_t index)
{
    push_held_table(m_context);
    duk_del_prop_index(m_context, -1, index);
    duk_pop(m_context);
}

ScriptError ScriptHeap::take_error(const std::string& file, int line)
{
    ScriptError error { file, line, text_at(m_context, -1) };
    // Pushes a copy for place_of_error to consume. Either way, two values take its place, so the
    // three pops remove them along with the error.
    duk_dup(m_context, -1);
    if (duk_safe_call(m_context, &place_of_error, nullptr, 1, 2) == DUK_EXEC_SUCCESS) {
        if (duk_is_string(m_context, -2))
            error.file = text_at(m_context, -2);
        if (duk_is_number(m_context, -1))
            error.line = duk_get_int(m_context, -1);
    }
    duk_pop_n(m_context, 3);
    // The overrun is checked first, so a script that hit both limits is reported as overrunning.
    // For example, a 5000 ms limit prints as "5 s", and 268435456 bytes shift to 256 MB.
    if (m_overran)
        error.message = base::format("the script was stopped: it ran for more than %.3g s without returning (%s)",
            m_limits.run_time.count() / 1000.0, error.message.c_str());
    else if (m_memory.refused())
        error.message = base::format("the script was stopped: the page's scripts would hold more than %zu MB (%s)",
            m_limits.memory_bytes >> 20, error.message.c_str());
    return error;
}

bool ScriptHeap::compile(std::string_view source, const std::string& file, int first_line, unsigned flags)
{
    std::string text(first_line > 1 ? first_line - 1 : 0, '\n');
    text += source;
    std::string name = utf8_to_script(file);
    duk_push_lstring(m_context, name.data(), name.size());
    // Consumes the file name on the stack top and leaves the compiled function or the error in its
    // place.
    return duk_pcompile_lstring_filename(m_context, flags, text.data(), text.size()) == 0;
}

}

extern "C" duk_bool_t tuvi_script_overran(void* heap_udata)
{
    return static_cast<tuvi::browser::ScriptHeap*>(heap_udata)->overran();
}
