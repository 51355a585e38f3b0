#include "platform/browser/page.h"

#include "platform/base/text.h"
#include "platform/browser/ascii_text.h"
#include "platform/browser/fetch.h"
#include "platform/browser/html_nesting.h"
#include "platform/browser/page_charset.h"
#include "platform/browser/page_objects.h"
#include "platform/browser/scoped_count.h"
#include "platform/browser/script/script_text.h"
#include "platform/base/error.h"
#include "platform/browser/window_globals.h"

#include <algorithm>

namespace tuvi::browser {

namespace {

// The mark an element object carries: its index in the page's Dom.
constexpr std::string_view k_element_mark = "element";

bool is_event_script(const ScriptBlock& block)
{
    return !block.for_id.empty() && !block.event.empty();
}

struct EventSignature {
    std::string name;
    std::string params; // "a, b" as written
};

// "Name(a, b)" -> Name and "a, b"; a name without parentheses takes no parameters.
EventSignature signature_of(std::string_view event)
{
    size_t open = event.find('(');
    if (open == std::string_view::npos)
        return { std::string(trim_blanks(event)), {} };
    size_t close = event.find(')', open);
    std::string_view params = event.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
    return { std::string(trim_blanks(event.substr(0, open))), std::string(params) };
}

// A function expression whose body starts on the line the handler text starts on.
std::string handler_source(std::string_view params, std::string_view body)
{
    return "function (" + std::string(params) + ") {" + std::string(body) + "\n}";
}

// getAttribute(name) of an element object: its attribute's value, or null.
void get_attribute(NativeCall& call)
{
    std::optional<int> element = call.this_mark(k_element_mark);
    if (!element || !call.is_string(0)) {
        call.give_null();
        return;
    }
    const std::vector<PageElement>& elements = Page::of(call).dom().elements();
    std::optional<std::string_view> value;
    if (*element >= 0 && static_cast<size_t>(*element) < elements.size())
        value = attribute_of(elements[*element], ascii_lower(call.text(0)));
    if (value)
        call.give_text(*value);
    else
        call.give_null();
}

ScriptRef make_element_object(ScriptHeap& heap, const PageElement& element, size_t index)
{
    ScriptRef object = heap.new_object();
    heap.define(object, "id", heap.text(element.id));
    heap.define(object, "tagName", heap.text(ascii_upper(element.tag)));
    heap.mark(object, k_element_mark, static_cast<int>(index));
    heap.define_function(object, "getAttribute", get_attribute, 1);
    return object;
}

}

Page::Page(Url url, PageHost host)
    : m_url(std::move(url))
    , m_name(m_url.display_name())
    , m_host(std::move(host))
{
    m_heap.set_event_binder(&m_events);
    install_window_globals(*this);
    m_timers.install();
    install_activex_object(*this);
}

Page::~Page() = default;

Page& Page::of(const NativeCall& call)
{
    return *static_cast<Page*>(call.owner());
}

void Page::load(const PageOutline& outline)
{
    if (outline.nesting_cut_line > 0)
        report(outline.nesting_cut_line,
            "elements nest more than " + std::to_string(k_max_element_nesting)
                + " levels deep here: the rest of the page is left out.");
    m_dom.set_elements(outline.elements);
    for (const PageItem& item : outline.items) {
        if (const auto* block = std::get_if<ScriptBlock>(&item); block && is_event_script(*block))
            m_event_scripts.push_back(*block);
    }
    for (size_t index = 0; index < outline.items.size(); ++index) {
        const PageItem& item = outline.items[index];
        if (const auto* block = std::get_if<ScriptBlock>(&item)) {
            if (is_event_script(*block))
                continue;
            if (!block->src.empty())
                fetch_script_sources(outline, index);
            run_script(*block);
        } else if (const auto* object = std::get_if<ObjectElement>(&item)) {
            add_object(*object);
        } else {
            set_body_onload(std::get<BodyOnload>(item));
        }
    }
    report_unbound_event_scripts();
    run_onload();
}

void Page::exec_script(std::u16string_view text, std::u16string_view language)
{
    if (!is_javascript(base::utf16_to_utf8(language)))
        throw base::Error("execScript runs JavaScript, not \"" + base::utf16_to_utf8(language) + "\".");
    if (std::optional<ScriptError> error = run(utf16_to_script(text), m_name + " (execScript)", 1))
        throw base::Error(error->report());
}

std::optional<ScriptError> Page::run(std::string_view source, const std::string& file, int first_line)
{
    ScopedCount depth(m_script_depth);
    std::optional<ScriptError> error = m_heap.run_program(source, file, first_line);
    if (error)
        report(*error);
    return error;
}

std::optional<ScriptError> Page::call(const ScriptRef& function, std::span<const ScriptRef> args,
    const std::string& file, int line)
{
    return call_with(function, args, file, line);
}

std::optional<ScriptError> Page::call(const ScriptRef& function, std::span<const com::Variant> args,
    const std::string& file, int line)
{
    return call_with(function, args, file, line);
}

template <typename Args>
std::optional<ScriptError> Page::call_with(const ScriptRef& function, Args args, const std::string& file, int line)
{
    ScopedCount depth(m_script_depth);
    std::optional<ScriptError> error = m_heap.call(function, args, file, line);
    if (error)
        report(*error);
    return error;
}

void Page::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_timers.clear();
    if (m_host.window_close)
        m_host.window_close();
}

void Page::report(const ScriptError& error)
{
    if (m_host.problem)
        m_host.problem(error.report());
}

void Page::report(int line, std::string_view message)
{
    report(ScriptError { m_name, line, std::string(message) });
}

void Page::console_line(const std::string& line)
{
    if (m_host.console_line)
        m_host.console_line(line);
}

ScriptRef Page::element_value(std::string_view id)
{
    std::string key = utf8_to_script(id);
    if (auto known = m_element_values.find(key); known != m_element_values.end())
        return known->second;
    std::optional<size_t> index = m_dom.index_of_id(id);
    if (!index)
        return {};
    ScriptRef value = make_element_object(m_heap, m_dom.elements()[*index], *index);
    m_element_values.emplace(key, value);
    return value;
}

void Page::fetch_script_sources(const PageOutline& outline, size_t from)
{
    std::vector<Url> sources;
    for (size_t index = from; index < outline.items.size(); ++index) {
        const auto* block = std::get_if<ScriptBlock>(&outline.items[index]);
        if (!block || block->src.empty() || is_event_script(*block) || !is_javascript(block->language))
            continue;
        try {
            Url source = resolve(m_url, block->src);
            if (m_script_sources.contains(source.href())) {
                if (index == from)
                    return; // read ahead with an earlier script
                continue;
            }
            sources.push_back(std::move(source));
        } catch (const base::Error&) {
            // Reported when the script's turn comes.
        }
    }
    std::vector<FetchOutcome> outcomes = fetch_all(sources, m_host.fetch_limit);
    for (size_t i = 0; i < sources.size(); ++i)
        m_script_sources.emplace(sources[i].href(), std::move(outcomes[i]));
}

void Page::run_script(const ScriptBlock& block)
{
    if (!is_javascript(block.language)) {
        report(block.line, "a script in \"" + block.language + "\" is skipped: only JavaScript runs here.");
        return;
    }
    if (block.src.empty()) {
        run(utf8_to_script(block.text), m_name, block.line);
        return;
    }
    Url source;
    std::string text;
    try {
        source = resolve(m_url, block.src);
        auto ahead = m_script_sources.extract(source.href());
        if (ahead && !ahead.mapped().fetched)
            throw base::Error(ahead.mapped().error);
        Fetched fetched = ahead ? std::move(*ahead.mapped().fetched) : fetch(source, m_host.fetch_limit);
        text = page_text_utf8(fetched.bytes, fetched.content_type);
    } catch (const base::Error& error) {
        report(block.line, error.utf8());
        return;
    }
    run(utf8_to_script(text), source.display_name(), 1);
}

void Page::add_object(const ObjectElement& element)
{
    CreatedObject created = create_object(element);
    com::ComPtr<com::IDispatch> object = created.object;
    m_dom.add_object(element.key, object);
    if (!object) {
        object_failed(element, created.failure);
        return;
    }
    if (!element.id.empty()) {
        ScriptRef value = m_heap.dispatch(object);
        std::string key = utf8_to_script(element.id);
        m_element_values[key] = value;
        if (std::optional<ScriptError> error = m_heap.put_global(key, value, m_name, element.line))
            report(*error);
        bind_event_scripts(element.id, *object);
    }
    load_params(*this, element, *object);
}

void Page::object_failed(const ObjectElement& element, const std::string& failure)
{
    if (!element.onerror) {
        report(element.line, failure);
        return;
    }
    ScriptRef handler = compile_handler("event", element.onerror->text, element.onerror->line);
    if (!handler)
        return;
    ScriptRef event = m_heap.new_object();
    m_heap.put(event, "type", m_heap.text("error"));
    m_heap.put(event, "message", m_heap.text(failure));
    call(handler, std::span(&event, 1), m_name, element.onerror->line);
}

void Page::bind_event_scripts(const std::string& id, com::IDispatch& object)
{
    std::vector<ScriptBlock> waiting;
    for (ScriptBlock& block : m_event_scripts) {
        if (block.for_id == id)
            bind_event_script(block, object);
        else
            waiting.push_back(std::move(block));
    }
    m_event_scripts = std::move(waiting);
}

void Page::bind_event_script(const ScriptBlock& block, com::IDispatch& object)
{
    EventSignature signature = signature_of(block.event);
    ScriptRef handler = compile_handler(signature.params, block.text, block.line);
    if (!handler)
        return;
    try {
        m_events.attach(object, base::utf8_to_utf16(signature.name), handler);
    } catch (const base::Error& error) {
        report(block.line,
            "the event script for " + block.for_id + " cannot be bound: " + error.utf8());
    }
}

void Page::report_unbound_event_scripts()
{
    for (const ScriptBlock& block : m_event_scripts)
        report(block.line, "no object has the id \"" + block.for_id + "\" that this event script is for.");
    m_event_scripts.clear();
}

ScriptRef Page::compile_handler(std::string_view params, std::string_view body, int line)
{
    std::string source = utf8_to_script(handler_source(params, body));
    ScriptRef handler;
    if (std::optional<ScriptError> error = m_heap.compile_function(source, m_name, line, handler))
        report(*error);
    return handler;
}

void Page::set_body_onload(const BodyOnload& onload)
{
    ScriptRef handler = compile_handler("event", onload.text, onload.line);
    if (!handler)
        return;
    if (std::optional<ScriptError> error = m_heap.put_global("onload", handler, m_name, onload.line))
        report(*error);
}

void Page::run_onload()
{
    ScriptRef onload;
    if (std::optional<ScriptError> error = m_heap.get_global("onload", onload, m_name, 0)) {
        report(*error);
        return;
    }
    if (m_heap.is_callable(onload))
        call(onload, std::span<const ScriptRef>(), m_name, 0);
}

}
