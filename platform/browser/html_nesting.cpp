#include "platform/browser/html_nesting.h"

#include "platform/browser/ascii_text.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace tuvi::browser {

namespace {

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that never hold others, or that the parser closes when the next of their kind (or their
// parent's end) comes: they add no depth that their parents do not already count.
bool adds_no_depth(std::string_view name)
{
    return is_one_of(name,
        { "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input", "keygen",
            "link", "meta", "param", "source", "track", "wbr", "p", "li", "dd", "dt", "option", "optgroup", "tr",
            "td", "th", "tbody", "thead", "tfoot", "colgroup", "rb", "rt", "rtc", "rp", "html", "head", "body" });
}

// The elements the parser reopens after they were closed implicitly.
bool is_formatting(std::string_view name)
{
    return is_one_of(name,
        { "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u" });
}

// Elements whose content is text up to their own end tag.
bool holds_raw_text(std::string_view name)
{
    return is_one_of(name, { "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes" });
}

bool is_name_start(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool ends_name(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' || c == '>';
}

// Reads the scan's way through the page, one construct at a time.
class NestingScan {
public:
    explicit NestingScan(std::string_view html)
        : m_html(html)
    {
    }

    size_t cut(size_t max_depth)
    {
        while ((m_at = m_html.find('<', m_at)) != std::string_view::npos) {
            size_t tag_start = m_at;
            std::string_view rest = m_html.substr(m_at);
            if (rest.starts_with("<!--")) {
                skip_past("-->", 4);
            } else if (rest.starts_with("</") && rest.size() > 2 && is_name_start(rest[2])) {
                m_at += 2;
                close(read_name());
                skip_past(">", 0);
            } else if (rest.size() > 1 && is_name_start(rest[1])) {
                ++m_at;
                std::string name = read_name();
                skip_attributes();
                if (name == "plaintext")
                    break;
                if (holds_raw_text(name))
                    skip_raw_text(name);
                else if (!adds_no_depth(name) && open(name) > max_depth)
                    return tag_start;
            } else if (rest.starts_with("<!") || rest.starts_with("<?")) {
                skip_past(">", 2);
            } else {
                ++m_at;
            }
        }
        return std::string_view::npos;
    }

private:
    std::string read_name()
    {
        size_t start = m_at;
        while (m_at < m_html.size() && !ends_name(m_html[m_at]))
            ++m_at;
        return ascii_lower(m_html.substr(start, m_at - start));
    }

    // Up to and past the tag's '>', minding quoted attribute values.
    void skip_attributes()
    {
        while (m_at < m_html.size() && m_html[m_at] != '>') {
            char c = m_html[m_at++];
            if (c == '"' || c == '\'') {
                size_t end = m_html.find(c, m_at);
                m_at = end == std::string_view::npos ? m_html.size() : end + 1;
            }
        }
        ++m_at;
    }

    void skip_past(std::string_view end, size_t from)
    {
        size_t found = m_html.find(end, m_at + from);
        m_at = found == std::string_view::npos ? m_html.size() : found + end.size();
    }

    void skip_raw_text(const std::string& name)
    {
        std::string end = "</" + name;
        while (m_at < m_html.size()) {
            size_t found = m_html.find("</", m_at);
            if (found == std::string_view::npos) {
                m_at = m_html.size();
                return;
            }
            m_at = found + 2;
            if (ascii_lower(m_html.substr(found, end.size())) == end)
                return;
        }
    }

    size_t open(const std::string& name)
    {
        size_t below = m_open.empty() ? k_none : m_last_block.back();
        m_last_block.push_back(is_formatting(name) ? below : m_open.size());
        m_positions[name].push_back(m_open.size());
        m_open.push_back(name);
        return m_open.size() + m_lingering_total;
    }

    // As the parser's end tags work: a formatting element closed across a block leaves the depth
    // as it was (the parser moves the block out and opens a copy of the element in it), and
    // formatting elements that an end tag closes implicitly linger, to be opened again by what
    // follows, until their own end tag.
    void close(const std::string& name)
    {
        std::vector<size_t>& positions = m_positions[name];
        if (positions.empty()) {
            if (size_t& lingering = m_lingering[name]; lingering > 0) {
                --lingering;
                --m_lingering_total;
            }
            return;
        }
        size_t position = positions.back();
        size_t block = m_last_block.back();
        if (is_formatting(name) && block != k_none && block > position)
            return;
        while (m_open.size() > position) {
            std::string innermost = std::move(m_open.back());
            m_open.pop_back();
            m_last_block.pop_back();
            m_positions[innermost].pop_back();
            if (m_open.size() > position && is_formatting(innermost)) {
                ++m_lingering[innermost];
                ++m_lingering_total;
            }
        }
    }

    static constexpr size_t k_none = std::string_view::npos;

    std::string_view m_html;
    size_t m_at { 0 };
    std::vector<std::string> m_open;
    // Per open element: where the innermost element at or below it that is not a formatting one
    // stands, or k_none.
    std::vector<size_t> m_last_block;
    std::unordered_map<std::string, std::vector<size_t>> m_positions;
    std::unordered_map<std::string, size_t> m_lingering;
    size_t m_lingering_total { 0 };
};

}

size_t nesting_cut(std::string_view html, size_t max_depth)
{
    return NestingScan(html).cut(max_depth);
}

}
