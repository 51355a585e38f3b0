#pragma once

// Inside the script module only: the engine-level shape of every function the browser gives
// scripts (the rest of the browser writes NativeCall bodies, which run through here). Duktape reports a script error by
// unwinding with longjmp, which must never cross a C++ frame that still holds objects; so each
// native function is a body that does its C++ work, leaves its results on the stack and returns
// their count, or leaves an error there and returns k_throw; native<Body> throws that error only
// after the body's frame is gone. A C++ exception escaping the body becomes a script Error with
// the exception's message. A body uses only Duktape calls that cannot throw (getters, type
// tests, pushes) or goes through a protected call.

#include "platform/browser/script/native_call.h"

#include <duktape.h>

#include <string>
#include <string_view>

namespace tuvi::browser {

inline constexpr int k_throw = -1;

using EngineBody = int (*)(duk_context* context);

// Runs `body`; never throws.
int run_native_body(duk_context* context, EngineBody body) noexcept;

template <EngineBody Body>
duk_ret_t native(duk_context* context)
{
    int results = run_native_body(context, Body);
    if (results == k_throw)
        return duk_throw(context);
    return results;
}

// Runs a NativeCall body for the function being called and returns its result count; what it
// throws goes on to run_native_body.
int call_native_body(duk_context* context, NativeBody body);

// Pushes the object the heap's stash keeps under `key`, making an empty one (without a prototype)
// there first when there is none; true when it was made just now.
bool push_stash_object(duk_context* context, const char* key);

// The property name of a mark (ScriptHeap::mark): a hidden symbol, which scripts cannot name.
inline std::string mark_key(std::string_view mark)
{
    return DUK_HIDDEN_SYMBOL("") + std::string(mark);
}

// Pushes an Error with the UTF-8 `message`, placed at the line of the script that called.
void push_error(duk_context* context, std::string_view message);

// Defines `name` on the object at `object_index` as the value on the stack top, which it pops:
// a plain data property. Unlike an assignment it runs no setter a page may have put on a
// prototype, so it cannot throw on an object the browser has just made.
void define_value(duk_context* context, duk_idx_t object_index, const char* name);

// Defines `name` on the object at `object_index` as the function `body` taking `nargs`
// arguments (DUK_VARARGS: any number).
void put_function(duk_context* context, duk_idx_t object_index, const char* name, duk_c_function body,
    duk_idx_t nargs);

// Push UTF-8 and UTF-16 texts as script strings.
void push_utf8(duk_context* context, std::string_view utf8);
void push_utf16(duk_context* context, std::u16string_view text);

// The string at `index` as script text (script_text.h), or empty when it is not a string; valid
// while the value stays on the stack.
std::string_view script_text_at(duk_context* context, duk_idx_t index);

}
