#pragma once

// One loaded page and its window: the script heap with the page's globals, its timers, the
// objects its object elements made and the event handlers bound to them. load() runs the page
// in document order: each script (inline or src) and each object element as it comes, then
// onload. A failing script is reported and the page goes on; so is an object that cannot be
// made, unless its element's onerror attribute handles that. What it loads goes into its Dom.
// HtmlDocument and HtmlWindow are its public faces; native functions find it with Page::of().
// UI thread only; a loop must be current when it is made.

#include "platform/browser/dom.h"
#include "platform/browser/event_bindings.h"
#include "platform/browser/fetch.h"
#include "platform/browser/html_window.h"
#include "platform/browser/page_outline.h"
#include "platform/browser/script/script_heap.h"
#include "platform/browser/script/script_limits.h"
#include "platform/browser/url.h"
#include "platform/browser/window_timers.h"
#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tuvi::browser {

// Where a page's output goes. Texts are UTF-8.
struct PageHost {
    std::function<void(const std::string& line)> console_line;
    std::function<void(const std::string& report)> problem; // "PAGE:LINE: message"
    std::function<void()> window_close;
    std::chrono::milliseconds fetch_limit { k_default_fetch_limit };
    ScriptLimits script_limits {};
};

class Page {
public:
    Page(Url url, PageHost host);
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    static Page& of(const NativeCall& call);

    void load(const PageOutline& outline);

    const Url& url() const { return m_url; }
    // How reports name the page.
    const std::string& name() const { return m_name; }
    HtmlWindow& window() { return m_window; }
    ScriptHeap& heap() { return m_heap; }
    WindowTimers& timers() { return m_timers; }
    EventBindings& events() { return m_events; }
    const Dom& dom() const { return m_dom; }
    // Whether a run of script is under way (counted, so that the browser does not unload the page
    // under it).
    bool running_script() const { return m_script_depth > 0; }

    // execScript's work (html_window.h).
    void exec_script(std::u16string_view text, std::u16string_view language);

    // Runs a program or calls a function; an error is reported. Returns the error, if any.
    std::optional<ScriptError> run(std::string_view source, const std::string& file, int first_line);
    std::optional<ScriptError> call(const ScriptRef& function, std::span<const ScriptRef> args,
        const std::string& file, int line);
    std::optional<ScriptError> call(const ScriptRef& function, std::span<const com::Variant> args,
        const std::string& file, int line);

    bool closed() const { return m_closed; }
    // window.close(): the timers stop and the host hears of it.
    void close();

    void report(const ScriptError& error);
    void report(int line, std::string_view message);
    void console_line(const std::string& line);

    // What document.getElementById(id) gives: the element's script object, none for null.
    ScriptRef element_value(std::string_view id);

private:
    // When the script at `from` has not been read ahead: reads its source and those of the scripts
    // after it all at once, to run in order. Scripts before it have run already, as in a browser.
    void fetch_script_sources(const PageOutline& outline, size_t from);
    void run_script(const ScriptBlock& block);
    // Creates the element's control and makes it the global and the element of its id.
    void add_object(const ObjectElement& element);
    // A control that cannot be made is the page's own to handle when its element has an onerror
    // attribute (as a browser fires "error" at an object that fails to load): the handler runs
    // with event.type "error" and event.message saying why. Else it is reported.
    void object_failed(const ObjectElement& element, const std::string& failure);
    // Compiles a handler's text (starting on `line`) as the body of a function of `params`
    // ("a, b"); none, reported, when it does not compile.
    ScriptRef compile_handler(std::string_view params, std::string_view body, int line);
    void bind_event_scripts(const std::string& id, com::IDispatch& object);
    void bind_event_script(const ScriptBlock& block, com::IDispatch& object);
    void report_unbound_event_scripts();
    // call()'s work, for either kind of arguments.
    template <typename Args>
    std::optional<ScriptError> call_with(const ScriptRef& function, Args args, const std::string& file, int line);
    void set_body_onload(const BodyOnload& onload);
    void run_onload();

    Url m_url;
    std::string m_name;
    PageHost m_host;
    // First: what the members below hold from script lets go before it goes.
    ScriptHeap m_heap { this, m_host.script_limits };
    EventBindings m_events { *this };
    WindowTimers m_timers { *this };
    HtmlWindow m_window { *this };
    Dom m_dom;
    // The script objects getElementById gives, by id as script text.
    std::map<std::string, ScriptRef> m_element_values;
    std::vector<ScriptBlock> m_event_scripts; // not yet bound to their object
    std::map<std::string, FetchOutcome> m_script_sources; // read ahead, by resolved address
    int m_script_depth { 0 };
    bool m_closed { false };
};

}
