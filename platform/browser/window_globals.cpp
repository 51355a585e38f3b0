#include "platform/browser/window_globals.h"

#include "platform/base/text.h"
#include "platform/browser/page.h"
#include "platform/ui/dialogs.h"

#include <string>

namespace tuvi::browser {

namespace {

// The caption of the boxes alert and confirm show ("web page message").
constexpr const char* k_dialog_caption = "웹 페이지 메시지";

void console_log(NativeCall& call)
{
    std::string line;
    for (size_t i = 0; i < call.count(); ++i)
        line += (i > 0 ? " " : "") + call.display_text(i);
    Page::of(call).console_line(line);
}

void alert(NativeCall& call)
{
    ui::message_box(base::utf8_to_ansi(call.display_text(0)), base::utf8_to_ansi(k_dialog_caption),
        ui::MessageIcon::information, ui::MessageButtons::ok);
}

void confirm(NativeCall& call)
{
    ui::Answer answer = ui::message_box(base::utf8_to_ansi(call.display_text(0)),
        base::utf8_to_ansi(k_dialog_caption), ui::MessageIcon::question, ui::MessageButtons::ok_cancel);
    call.give(answer == ui::Answer::ok);
}

void close_window(NativeCall& call)
{
    Page::of(call).close();
}

void location_text(NativeCall& call)
{
    call.give_text(Page::of(call).url().href());
}

void get_element_by_id(NativeCall& call)
{
    if (!call.is_string(0)) {
        call.give_null();
        return;
    }
    if (ScriptRef element = Page::of(call).element_value(call.text(0)))
        call.give(element);
    else
        call.give_null();
}

void put_text(ScriptHeap& heap, const ScriptRef& object, std::string_view name, const std::string& utf8)
{
    heap.put(object, name, heap.text(utf8));
}

ScriptRef make_location(ScriptHeap& heap, const Url& url)
{
    ScriptRef location = heap.new_object();
    put_text(heap, location, "href", url.href());
    put_text(heap, location, "protocol", url.protocol());
    put_text(heap, location, "host", url.authority);
    put_text(heap, location, "pathname", url.path);
    put_text(heap, location, "search", url.query);
    put_text(heap, location, "hash", url.fragment);
    heap.define_function(location, "toString", location_text, 0);
    return location;
}

ScriptRef make_document(ScriptHeap& heap, const Url& url, const ScriptRef& window, const ScriptRef& location)
{
    ScriptRef document = heap.new_object();
    heap.put(document, "parentWindow", window);
    heap.put(document, "location", location);
    put_text(heap, document, "URL", url.href());
    heap.define_function(document, "getElementById", get_element_by_id, 1);
    return document;
}

}

void install_window_globals(Page& page)
{
    ScriptHeap& heap = page.heap();
    ScriptRef window = heap.global_object();
    heap.put(window, "window", window);

    ScriptRef location = make_location(heap, page.url());
    heap.put(window, "document", make_document(heap, page.url(), window, location));
    heap.put(window, "location", location);

    ScriptRef console = heap.new_object();
    heap.define_function(console, "log", console_log, k_any_arguments);
    heap.put(window, "console", console);

    heap.define_function(window, "alert", alert, k_any_arguments);
    heap.define_function(window, "confirm", confirm, k_any_arguments);
    heap.define_function(window, "close", close_window, 0);
}

}
