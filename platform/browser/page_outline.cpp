#include "platform/browser/page_outline.h"

#include "platform/browser/ascii_text.h"
#include "platform/browser/html_nesting.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <gumbo.h>
#include <memory>
#include <vector>

namespace tuvi::browser {

namespace {

using GumboTree = std::unique_ptr<GumboOutput, void (*)(GumboOutput*)>;

std::string attribute(const GumboElement& element, const char* name)
{
    const GumboAttribute* found = gumbo_get_attribute(&element.attributes, name);
    return found ? found->value : std::string();
}

AttributeScript attribute_script(const GumboAttribute& attribute)
{
    return { attribute.value, static_cast<int>(attribute.value_start.line) };
}

std::string tag_name(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    // "<my-tag attr>": the name is what follows '<' up to a blank, '/' or '>'.
    std::string_view text(element.original_tag.data, element.original_tag.length);
    if (text.starts_with('<'))
        text.remove_prefix(1);
    size_t end = text.find_first_of(" \t\r\n/>");
    return ascii_lower(text.substr(0, end));
}

// Walks gumbo's tree once, in document order, noting what the browser needs; outline_page's
// helper, on the caller's thread. The walk keeps its own stack of nodes to visit, since a page
// chooses how deep its elements nest and the thread's stack must not depend on that.
class Outliner {
public:
    explicit Outliner(std::string_view source)
        : m_source(source)
    {
    }

    PageOutline take() { return std::move(m_outline); }

    void walk(const GumboNode& root)
    {
        std::vector<const GumboNode*> pending { &root };
        while (!pending.empty()) {
            const GumboNode* node = pending.back();
            pending.pop_back();
            if (node->type != GUMBO_NODE_ELEMENT || !note(node->v.element))
                continue;
            const GumboVector& children = node->v.element.children;
            for (unsigned i = children.length; i-- > 0;)
                pending.push_back(static_cast<const GumboNode*>(children.data[i]));
        }
    }

private:
    // Notes what the element brings; returns whether its children are to be walked.
    bool note(const GumboElement& element)
    {
        note_id(element);
        switch (element.tag) {
        case GUMBO_TAG_SCRIPT:
            m_outline.items.push_back(script(element));
            return false;
        case GUMBO_TAG_OBJECT:
            m_outline.items.push_back(object(element));
            break;
        case GUMBO_TAG_BODY:
            if (const GumboAttribute* onload = gumbo_get_attribute(&element.attributes, "onload"))
                m_outline.items.push_back(BodyOnload { attribute_script(*onload) });
            break;
        default:
            break;
        }
        return true;
    }

    void note_id(const GumboElement& element)
    {
        std::string id = attribute(element, "id");
        if (id.empty())
            return;
        PageElement noted { id, tag_name(element), {} };
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            auto* attr = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            noted.attributes.emplace_back(attr->name, attr->value);
        }
        m_outline.elements.push_back(std::move(noted));
    }

    static ScriptBlock script(const GumboElement& element)
    {
        ScriptBlock block;
        block.line = static_cast<int>(element.start_pos.line);
        if (element.children.length > 0) {
            auto* text = static_cast<const GumboNode*>(element.children.data[0]);
            block.text = text->v.text.text;
            block.line = static_cast<int>(text->v.text.start_pos.line);
        }
        block.src = attribute(element, "src");
        block.language = attribute(element, "type");
        if (block.language.empty())
            block.language = attribute(element, "language");
        block.for_id = attribute(element, "for");
        block.event = attribute(element, "event");
        return block;
    }

    ObjectElement object(const GumboElement& element)
    {
        ObjectElement object { attribute(element, "id"), attribute(element, "classid"),
            static_cast<int>(element.start_pos.line), {}, {} };
        object.key = m_objects++;
        const GumboStringPiece& tag = element.original_tag;
        constexpr std::string_view k_open = "<object";
        if (tag.length >= k_open.size() && tag.data >= m_source.data() && tag.data < m_source.data() + m_source.size())
            object.tag_name_end = static_cast<size_t>(tag.data - m_source.data()) + k_open.size();
        if (const GumboAttribute* onerror = gumbo_get_attribute(&element.attributes, "onerror"))
            object.onerror = attribute_script(*onerror);
        for (unsigned i = 0; i < element.children.length; ++i) {
            auto* child = static_cast<const GumboNode*>(element.children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_PARAM)
                object.params.push_back({ attribute(child->v.element, "name"), attribute(child->v.element, "value") });
        }
        return object;
    }

    std::string_view m_source;
    PageOutline m_outline;
    int m_objects { 0 };
};

}

PageOutline outline_page(std::string_view utf8_html)
{
    size_t cut = nesting_cut(utf8_html);
    std::string_view kept = utf8_html.substr(0, cut);
    // No parse errors are kept: nothing reads them, and each would copy the open elements.
    static const GumboOptions k_options = [] {
        GumboOptions options = kGumboDefaultOptions;
        options.max_errors = 0;
        return options;
    }();
    GumboTree tree(gumbo_parse_with_options(&k_options, kept.data(), kept.size()),
        [](GumboOutput* output) { gumbo_destroy_output(&k_options, output); });
    Outliner outliner(kept);
    outliner.walk(*tree->root);
    PageOutline outline = outliner.take();
    outline.read_bytes = kept.size();
    if (cut != std::string_view::npos)
        outline.nesting_cut_line = 1 + static_cast<int>(std::count(kept.begin(), kept.end(), '\n'));
    return outline;
}

bool is_javascript(std::string_view language)
{
    static constexpr std::array<std::string_view, 6> k_names { "", "javascript", "jscript", "text/javascript",
        "application/javascript", "text/jscript" };
    std::string name = ascii_lower(language);
    // "JavaScript1.2" and friends name a version of the same language.
    if (name.starts_with("javascript"))
        return true;
    return std::find(k_names.begin(), k_names.end(), name) != k_names.end();
}

}
