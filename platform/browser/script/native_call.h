#pragma once

// A call from script into a function the browser gives scripts (window.alert, setTimeout,
// getElementById...), as the function's body sees it: its arguments, its result, and a way to
// fail with a script Error. The body is plain C++ and never meets the engine: it reads the
// arguments, does its work and gives one result (undefined when it gives none). A failure, by
// fail() or by any exception leaving the body, becomes an Error the script can catch, thrown
// only after the body has returned. UI thread only.

#include "platform/browser/script/script_value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct duk_hthread;

namespace tuvi::browser {

class NativeCall;

using NativeBody = void (*)(NativeCall& call);

// How many arguments a function takes when it takes any number.
inline constexpr int k_any_arguments = -1;

class NativeCall {
public:
    // The heap's owner (ScriptHeap::owner_of).
    void* owner() const;
    ScriptHeap& heap() const;

    // Arguments: how many were passed (for a function of a fixed count, that count).
    size_t count() const;
    bool is_string(size_t index) const;
    bool is_number(size_t index) const;
    bool is_callable(size_t index) const;
    // A string argument as UTF-8 (script_text.h), empty for any other value.
    std::string text(size_t index) const;
    // The argument as String(value) gives it, in UTF-8; empty for a missing one. Protected: a
    // script's own toString that throws gives the error's text.
    std::string display_text(size_t index) const;
    // A number argument, or `fallback` for any other value.
    double number(size_t index, double fallback) const;
    // A number argument as an int (clamped; NaN is 0), 0 for any other value.
    int integer(size_t index) const;
    // Holds the argument for later.
    ScriptRef keep(size_t index) const;
    // Whether the argument is the held value (strict equality).
    bool is(size_t index, const ScriptRef& value) const;

    // The whole number the browser marked `this` with (ScriptHeap::mark), when `this` is an
    // object that carries the mark.
    std::optional<int> this_mark(std::string_view mark) const;

    // The result (the last one given counts).
    void give(bool value);
    void give(int value);
    void give_null();
    void give_text(std::string_view utf8);
    void give(const ScriptRef& value);

    // Ends the body with an Error whose message is `utf8`.
    [[noreturn]] void fail(std::string_view utf8) const;

private:
    friend int call_native_body(duk_hthread* context, NativeBody body);

    explicit NativeCall(duk_hthread* context)
        : m_context(context)
    {
    }

    duk_hthread* m_context;
    bool m_gave { false };
};

}
