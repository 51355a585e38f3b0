#include "platform/browser/window_globals.h"

#include "platform/base/text.h"
#include "platform/browser/native_function.h"
#include "platform/browser/page.h"
#include "platform/browser/script_text.h"
#include "platform/ui/dialogs.h"

#include <string>

namespace tuvi::browser {

namespace {

// The caption of the boxes alert and confirm show ("web page message").
constexpr const char* k_dialog_caption = "웹 페이지 메시지";

// The argument at `index` as String(value) gives it, in UTF-8; a missing one is empty. The
// conversion is protected: a script's own toString that throws gives the error's text.
std::string argument_text(duk_context* context, duk_idx_t index)
{
    if (index >= duk_get_top(context))
        return {};
    duk_size_t length = 0;
    const char* text = duk_safe_to_lstring(context, index, &length);
    return script_to_utf8(std::string_view(text, length));
}

int console_log(duk_context* context)
{
    std::string line;
    for (duk_idx_t i = 0; i < duk_get_top(context); ++i)
        line += (i > 0 ? " " : "") + argument_text(context, i);
    Page::of(context).console_line(line);
    return 0;
}

int alert(duk_context* context)
{
    ui::message_box(base::utf8_to_ansi(argument_text(context, 0)), base::utf8_to_ansi(k_dialog_caption),
        ui::MessageIcon::information, ui::MessageButtons::ok);
    return 0;
}

int confirm(duk_context* context)
{
    ui::Answer answer = ui::message_box(base::utf8_to_ansi(argument_text(context, 0)),
        base::utf8_to_ansi(k_dialog_caption), ui::MessageIcon::question, ui::MessageButtons::ok_cancel);
    duk_push_boolean(context, answer == ui::Answer::ok);
    return 1;
}

int close_window(duk_context* context)
{
    Page::of(context).close();
    return 0;
}

int location_text(duk_context* context)
{
    push_utf8(context, Page::of(context).url().href());
    return 1;
}

int get_element_by_id(duk_context* context)
{
    if (!duk_is_string(context, 0)) {
        duk_push_null(context);
        return 1;
    }
    Page::of(context).push_element(script_to_utf8(script_text_at(context, 0)));
    return 1;
}

void put_text(duk_context* context, const char* name, const std::string& utf8)
{
    push_utf8(context, utf8);
    duk_put_prop_string(context, -2, name);
}

void push_location(duk_context* context, const Url& url)
{
    duk_push_object(context);
    put_text(context, "href", url.href());
    put_text(context, "protocol", url.protocol());
    put_text(context, "host", url.authority);
    put_text(context, "pathname", url.path);
    put_text(context, "search", url.query);
    put_text(context, "hash", url.fragment);
    put_function(context, -1, "toString", native<location_text>, 0);
}

void push_document(duk_context* context, const Url& url, duk_idx_t location)
{
    duk_push_object(context);
    duk_push_global_object(context);
    duk_put_prop_string(context, -2, "parentWindow");
    duk_dup(context, location);
    duk_put_prop_string(context, -2, "location");
    put_text(context, "URL", url.href());
    put_function(context, -1, "getElementById", native<get_element_by_id>, 1);
}

}

void install_window_globals(Page& page)
{
    duk_context* context = page.heap().context();
    duk_push_global_object(context);
    duk_idx_t window = duk_get_top_index(context);
    duk_dup(context, window);
    duk_put_prop_string(context, window, "window");

    push_location(context, page.url());
    duk_idx_t location = duk_get_top_index(context);
    push_document(context, page.url(), location);
    duk_put_prop_string(context, window, "document");
    duk_put_prop_string(context, window, "location");

    duk_push_object(context);
    put_function(context, -1, "log", native<console_log>, DUK_VARARGS);
    duk_put_prop_string(context, window, "console");

    put_function(context, window, "alert", native<alert>, DUK_VARARGS);
    put_function(context, window, "confirm", native<confirm>, DUK_VARARGS);
    put_function(context, window, "close", native<close_window>, 0);
    duk_pop(context);
}

}
