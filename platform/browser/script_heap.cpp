#include "platform/browser/script_heap.h"

#include "platform/base/format.h"
#include "platform/browser/script_text.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tuvi::browser {

namespace {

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
    if (!duk_is_error(context, -1)) {
        duk_push_undefined(context);
        duk_push_undefined(context);
        return 2;
    }
    duk_get_prop_string(context, -1, "fileName");
    duk_get_prop_string(context, -2, "lineNumber");
    return 2;
}

struct GlobalName {
    std::string_view name;
};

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

// The value at `index` as text, as String(value) gives it, leaving the value as it is.
std::string text_at(duk_context* context, duk_idx_t index)
{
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
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

class ScriptHeap::Entry {
public:
    explicit Entry(ScriptHeap& heap)
        : m_heap(heap)
    {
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
ScriptHeap::ScriptHeap(void* owner, ScriptLimits limits, ScriptClock clock)
    : m_owner(owner)
    , m_limits(limits)
    , m_clock(std::move(clock))
    , m_context(duk_create_heap(&allocate, &reallocate, &release, this, &fatal))
{
    if (!m_context)
        fatal(nullptr, "cannot create a heap");
}

ScriptHeap::~ScriptHeap()
{
    duk_destroy_heap(m_context);
}

void* ScriptHeap::owner_of(duk_context* context)
{
    duk_memory_functions functions {};
    duk_get_memory_functions(context, &functions);
    return static_cast<ScriptHeap*>(functions.udata)->m_owner;
}

void* ScriptHeap::allocate(void* heap, duk_size_t size)
{
    return static_cast<ScriptHeap*>(heap)->m_memory.allocate(size);
}

void* ScriptHeap::reallocate(void* heap, void* block, duk_size_t size)
{
    return static_cast<ScriptHeap*>(heap)->m_memory.reallocate(block, size);
}

void ScriptHeap::release(void* heap, void* block)
{
    static_cast<ScriptHeap*>(heap)->m_memory.release(block);
}

bool ScriptHeap::overran()
{
    if (!m_overran && m_entries > 0)
        m_overran = m_clock() - m_entered_ms > m_limits.run_time.count();
    return m_overran;
}

std::optional<ScriptError> ScriptHeap::run_program(std::string_view source, const std::string& file, int first_line)
{
    Entry entry(*this);
    if (!compile(source, file, first_line, 0))
        return take_error(file, first_line);
    return call(0, file, first_line);
}

std::optional<ScriptError> ScriptHeap::compile_function(std::string_view source, const std::string& file,
    int first_line)
{
    Entry entry(*this);
    if (!compile(source, file, first_line, DUK_COMPILE_FUNCTION))
        return take_error(file, first_line);
    return std::nullopt;
}

std::optional<ScriptError> ScriptHeap::call(int nargs, const std::string& file, int line)
{
    Entry entry(*this);
    duk_push_undefined(m_context);
    duk_insert(m_context, -nargs - 1);
    if (duk_pcall_method(m_context, nargs) != DUK_EXEC_SUCCESS)
        return take_error(file, line);
    duk_pop(m_context);
    return std::nullopt;
}

std::optional<ScriptError> ScriptHeap::put_global(std::string_view name, const std::string& file, int line)
{
    Entry entry(*this);
    GlobalName global { name };
    if (duk_safe_call(m_context, &put_global_protected, &global, 1, 1) != DUK_EXEC_SUCCESS)
        return take_error(file, line);
    duk_pop(m_context);
    return std::nullopt;
}

std::optional<ScriptError> ScriptHeap::push_global(std::string_view name, const std::string& file, int line)
{
    Entry entry(*this);
    GlobalName global { name };
    if (duk_safe_call(m_context, &push_global_protected, &global, 0, 1) != DUK_EXEC_SUCCESS)
        return take_error(file, line);
    return std::nullopt;
}

ScriptError ScriptHeap::take_error(const std::string& file, int line)
{
    ScriptError error { file, line, text_at(m_context, -1) };
    duk_dup(m_context, -1);
    if (duk_safe_call(m_context, &place_of_error, nullptr, 1, 2) == DUK_EXEC_SUCCESS) {
        if (duk_is_string(m_context, -2))
            error.file = text_at(m_context, -2);
        if (duk_is_number(m_context, -1))
            error.line = duk_get_int(m_context, -1);
    }
    duk_pop_n(m_context, 3);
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
    return duk_pcompile_lstring_filename(m_context, flags, text.data(), text.size()) == 0;
}

}

extern "C" duk_bool_t tuvi_script_overran(void* heap_udata)
{
    return static_cast<tuvi::browser::ScriptHeap*>(heap_udata)->overran();
}
