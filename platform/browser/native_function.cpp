#include "platform/browser/native_function.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/browser/script_text.h"

#include <exception>
#include <string>

namespace tuvi::browser {

int run_native_body(duk_context* context, NativeBody body) noexcept
{
    try {
        return body(context);
    } catch (const base::Error& error) {
        push_error(context, error.utf8());
    } catch (const std::exception& error) {
        push_error(context, error.what());
    } catch (...) {
        push_error(context, "The browser failed for a reason it cannot name.");
    }
    return k_throw;
}

void push_error(duk_context* context, std::string_view message)
{
    std::string text = utf8_to_script(message);
    // No C file and line: the engine then blames the script line that made the call.
    duk_push_error_object_raw(context, DUK_ERR_ERROR, nullptr, 0, "%s", text.c_str());
}

void put_function(duk_context* context, duk_idx_t object_index, const char* name, duk_c_function body,
    duk_idx_t nargs)
{
    duk_idx_t object = duk_normalize_index(context, object_index);
    duk_push_c_function(context, body, nargs);
    define_value(context, object, name);
}

void define_value(duk_context* context, duk_idx_t object_index, const char* name)
{
    duk_idx_t object = duk_normalize_index(context, object_index);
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
    return text ? std::string_view(text, length) : std::string_view();
}

}
