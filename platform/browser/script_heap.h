#pragma once

// One Duktape heap: the script engine of one window. Every way into script goes through a
// protected call here, so a script error comes back as a ScriptError and never unwinds C++
// frames. Sources are script text (CESU-8, script_text.h); a source whose first line is line N
// of its file is compiled behind N - 1 empty lines, so the engine's own line numbers, in errors
// and stack traces alike, count in that file. The window that owns the heap is its `owner`,
// which native functions get back with owner_of(). UI thread only.

#include <duktape.h>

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

class ScriptHeap {
public:
    explicit ScriptHeap(void* owner);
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

    // Takes the error value on the stack top (popping it) as a ScriptError.
    ScriptError take_error(const std::string& file, int line);

private:
    // Leaves the compiled function on the stack, or the error value when it returns false.
    bool compile(std::string_view source, const std::string& file, int first_line, unsigned flags);

    duk_context* m_context { nullptr };
};

}
