#include "TuviMediaPlayer/sami_captions.h"

#include "platform/base/text.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <cctype>
#include <map>

namespace tuvi::mediaplayer {

namespace {

std::string lower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool is_utf8(std::string_view bytes)
{
    return base::utf16_to_utf8(base::utf8_to_utf16(bytes)) == bytes;
}

// The value of attribute `name` inside a tag's text (lower-cased), quoted or bare.
std::string attribute(std::string_view tag, std::string_view name)
{
    size_t at = tag.find(name);
    while (at != std::string_view::npos && at > 0 && std::isalnum(static_cast<unsigned char>(tag[at - 1])))
        at = tag.find(name, at + 1);
    if (at == std::string_view::npos)
        return {};
    size_t equals = tag.find_first_not_of(" \t\r\n", at + name.size());
    if (equals == std::string_view::npos || tag[equals] != '=')
        return {};
    size_t start = tag.find_first_not_of(" \t\r\n", equals + 1);
    if (start == std::string_view::npos)
        return {};
    char quote = tag[start] == '"' || tag[start] == '\'' ? tag[start] : 0;
    if (quote)
        ++start;
    size_t end = quote ? tag.find(quote, start) : tag.find_first_of(" \t\r\n>", start);
    return std::string(tag.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// The text of the tag that opens at `at`, without its brackets.
std::string_view tag_text(std::string_view markup, size_t at)
{
    size_t end = markup.find('>', at);
    return markup.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
}

std::optional<int64_t> start_time(std::string_view value)
{
    int64_t ms = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
    if (error != std::errc() || end == value.data() || ms < 0)
        return std::nullopt;
    return ms;
}

void append_entity(std::string_view name, std::string& out)
{
    static const std::map<std::string_view, std::string_view> entities {
        { "nbsp", " " }, { "amp", "&" }, { "lt", "<" }, { "gt", ">" }, { "quot", "\"" }, { "apos", "'" },
    };
    auto found = entities.find(name);
    out += found != entities.end() ? std::string(found->second) : "&" + std::string(name) + ";";
}

// A block's markup as the text a viewer reads: tags dropped, <br> a line break, entities decoded,
// spaces collapsed as HTML does.
std::string block_text(std::string_view block)
{
    std::string out;
    for (size_t i = 0; i < block.size(); ++i) {
        char c = block[i];
        if (c == '<') {
            size_t end = block.find('>', i);
            if (lower(tag_text(block, i)).rfind("br", 0) == 0)
                out += '\n';
            i = end == std::string_view::npos ? block.size() : end;
        } else if (c == '&') {
            size_t end = block.find(';', i);
            if (end == std::string_view::npos || end - i > 8) {
                out += c;
                continue;
            }
            append_entity(lower(block.substr(i + 1, end - i - 1)), out);
            i = end;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ' && out.back() != '\n')
                out += ' ';
        } else {
            out += c;
        }
    }
    auto blank = [](char ch) { return ch == ' ' || ch == '\n'; };
    while (!out.empty() && blank(out.back()))
        out.pop_back();
    size_t first = 0;
    while (first < out.size() && blank(out[first]))
        ++first;
    return out.substr(first);
}

}

SamiCaptions SamiCaptions::parse(std::string_view bytes)
{
    std::string text = is_utf8(bytes) ? std::string(bytes) : base::ansi_to_utf8(bytes);
    std::string folded = lower(text);
    SamiCaptions result;
    std::optional<std::string> shown_class;
    for (size_t at = folded.find("<sync"); at != std::string::npos;) {
        size_t tag_end = folded.find('>', at);
        if (tag_end == std::string::npos)
            break;
        size_t next = folded.find("<sync", tag_end);
        size_t block_end = std::min({ next, folded.find("</body", tag_end), folded.size() });
        std::optional<int64_t> start = start_time(attribute(tag_text(folded, at), "start"));
        for (size_t p = folded.find("<p", tag_end); start && p < block_end; p = folded.find("<p", p + 2)) {
            std::string paragraph_class = attribute(tag_text(folded, p), "class");
            if (!shown_class)
                shown_class = paragraph_class;
            if (paragraph_class != *shown_class)
                continue;
            size_t paragraph_end = std::min(folded.find("<p", p + 2), block_end);
            result.m_captions.push_back({ *start, block_text(std::string_view(text).substr(p, paragraph_end - p)) });
            break;
        }
        at = next;
    }
    std::stable_sort(result.m_captions.begin(), result.m_captions.end(),
                     [](const Caption& a, const Caption& b) { return a.start_ms < b.start_ms; });
    return result;
}

std::string SamiCaptions::text_at(int64_t ms) const
{
    auto after = std::upper_bound(m_captions.begin(), m_captions.end(), ms,
                                  [](int64_t time, const Caption& caption) { return time < caption.start_ms; });
    return after == m_captions.begin() ? std::string() : std::prev(after)->text;
}

}
