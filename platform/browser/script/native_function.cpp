/*
 * Lets plain C++ bodies serve as Duktape functions. run_native_body turns any exception that
 * leaves a body into a pushed Error and returns k_throw, so no exception unwinds through the
 * engine. call_native_body wraps the engine stack in a NativeCall: its getters read arguments by
 * stack index, its give methods push a result, and fail throws NativeFailure with the message as
 * given. The other helpers convert text to and from the engine's encoding, define writable
 * enumerable properties, and fetch or create objects in the global stash.
 */
#include "platform/browser/script/native_function.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/browser/script/script_heap.h"
#include "platform/browser/script/script_text.h"

#include <exception>
#include <string>

namespace tuvi::browser {

namespace {

// NativeCall::fail's way out of the body, carrying the message as it was given.
struct NativeFailure {
    std::string utf8;
};

}

int run_native_body(duk_context* context, EngineBody body) noexcept
{
    // Catch order runs from most specific to least: NativeFailure keeps its message, base::Error
    // gives utf8(), std::exception gives what(), and anything else gets a fixed message.
    try {
        return body(context);
    } catch (const NativeFailure& failure) {
        push_error(context, failure.utf8);
    } catch (const base::Error& error) {
        push_error(context, error.utf8());
    } catch (const std::exception& error) {
        push_error(context, error.what());
    } catch (...) {
        push_error(context, "The browser failed for a reason it cannot name.");
    }
    return k_throw;
}

int call_native_body(duk_context* context, tuvi::browser::NativeBody body)
{
    NativeCall call(context);
    body(call);
    // Returning 1 makes the top of the stack the result, and 0 makes it undefined. Each give
    // pushes, so after several calls the last value pushed is on top and counts.
    return call.m_gave ? 1 : 0;
}

void* NativeCall::owner() const
{
    return ScriptHeap::owner_of(m_context);
}

ScriptHeap& NativeCall::heap() const
{
    return ScriptHeap::of(m_context);
}

size_t NativeCall::count() const
{
    return static_cast<size_t>(duk_get_top(m_context));
}

bool NativeCall::is_string(size_t index) const
{
    return duk_is_string(m_context, static_cast<duk_idx_t>(index));
}

bool NativeCall::is_number(size_t index) const
{
    return duk_is_number(m_context, static_cast<duk_idx_t>(index));
}

bool NativeCall::is_callable(size_t index) const
{
    return duk_is_callable(m_context, static_cast<duk_idx_t>(index));
}

std::string NativeCall::text(size_t index) const
{
    return script_to_utf8(script_text_at(m_context, static_cast<duk_idx_t>(index)));
}

std::string NativeCall::display_text(size_t index) const
{
    // An index past the arguments gives an empty string rather than the text of undefined.
    if (index >= count())
        return {};
    duk_size_t length = 0;
    // duk_safe_to_lstring converts the value in place and catches a throwing toString, returning
    // the error's text instead.
    const char* text = duk_safe_to_lstring(m_context, static_cast<duk_idx_t>(index), &length);
    return script_to_utf8(std::string_view(text, length));
}

double NativeCall::number(size_t index, double fallback) const
{
    return duk_get_number_default(m_context, static_cast<duk_idx_t>(index), fallback);
}

int NativeCall::integer(size_t index) const
{
    return duk_get_int(m_context, static_cast<duk_idx_t>(index));
}

ScriptRef NativeCall::keep(size_t index) const
{
    duk_dup(m_context, static_cast<duk_idx_t>(index));
    return heap().hold();
}

bool NativeCall::is(size_t index, const ScriptRef& value) const
{
    // The held value is pushed, compared with the argument and popped, leaving the stack as it
    // was.
    heap().push(value);
    bool same = duk_strict_equals(m_context, static_cast<duk_idx_t>(index), -1);
    duk_pop(m_context);
    return same;
}

std::optional<int> NativeCall::this_mark(std::string_view mark) const
{
    std::optional<int> value;
    duk_push_this(m_context);
    if (duk_is_object(m_context, -1)) {
        std::string key = mark_key(mark);
        // duk_get_prop_lstring pushes a value even when the key is missing, so the pop below runs
        // either way. value is set only when the property exists.
        if (duk_get_prop_lstring(m_context, -1, key.data(), key.size()))
            value = duk_get_int(m_context, -1);
        duk_pop(m_context);
    }
    duk_pop(m_context);
    return value;
}

void NativeCall::give(bool value)
{
    duk_push_boolean(m_context, value);
    m_gave = true;
}

void NativeCall::give(int value)
{
    duk_push_int(m_context, value);
    m_gave = true;
}

void NativeCall::give_null()
{
    duk_push_null(m_context);
    m_gave = true;
}

void NativeCall::give_text(std::string_view utf8)
{
    push_utf8(m_context, utf8);
    m_gave = true;
}

void NativeCall::give(const ScriptRef& value)
{
    heap().push(value);
    m_gave = true;
}

void NativeCall::fail(std::string_view utf8) const
{
    // Although fail is const, it never returns; the throw carries the message to run_native_body.
    throw NativeFailure { std::string(utf8) };
}

bool push_stash_object(duk_context* context, const char* key)
{
    duk_push_global_stash(context);
    // When the key is missing, the pushed undefined is replaced by a new bare object, which is
    // also stored in the stash. Either way the stash is removed, leaving only the object. true
    // means it was just made, so callers fill it once.
    bool made = !duk_get_prop_string(context, -1, key);
    if (made) {
        duk_pop(context);
        duk_push_bare_object(context);
        duk_dup(context, -1);
        duk_put_prop_string(context, -3, key);
    }
    duk_remove(context, -2);
    return made;
}

void push_error(duk_context* context, std::string_view message)
{
    // The message goes through "%s" so that any % it contains is not read as a format directive.
    std::string text = utf8_to_script(message);
    // No C file and line: the engine then blames the script line that made the call.
    duk_push_error_object_raw(context, DUK_ERR_ERROR, nullptr, 0, "%s", text.c_str());
}

void put_function(duk_context* context, duk_idx_t object_index, const char* name, duk_c_function body,
    duk_idx_t nargs)
{
    // Normalising first keeps the index valid after the push: an object at -1 would be at -2
    // afterwards.
    duk_idx_t object = duk_normalize_index(context, object_index);
    duk_push_c_function(context, body, nargs);
    define_value(context, object, name);
}

void define_value(duk_context* context, duk_idx_t object_index, const char* name)
{
    duk_idx_t object = duk_normalize_index(context, object_index);
    // The value is expected on top; the key is pushed and slid beneath it, giving the
    // key-then-value order duk_def_prop reads.
    duk_push_string(context, name);
    duk_insert(context, -2);
    duk_def_prop(context, object,
        DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_ENUMERABLE | DUK_DEFPROP_SET_CONFIGURABLE);
}

void push_utf8(duk_context* context, std::string_view utf8)
{
    std::string text = utf8_to_script(utf8);
    duk_push_lstring(context, text.data(), text.size());
}

void push_utf16(duk_context* context, std::u16string_view text)
{
    std::string script = utf16_to_script(text);
    duk_push_lstring(context, script.data(), script.size());
}

std::string_view script_text_at(duk_context* context, duk_idx_t index)
{
    duk_size_t length = 0;
    const char* text = duk_get_lstring(context, index, &length);
    // A non-string gives an empty view. Otherwise the view borrows the engine's own bytes of the
    // string.
    return text ? std::string_view(text, length) : std::string_view();
}

}
