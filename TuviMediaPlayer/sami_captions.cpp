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

// The text of the tag that opens at `at`, without its brackets: up to its '>', or to the next
// '<' where a broken tag has none, so that no run of broken tags is read over and over.
std::string_view tag_text(std::string_view markup, size_t at)
{
    size_t end = markup.find_first_of("<>", at + 1);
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

bool starts_tag(std::string_view block, size_t at, std::string_view name)
{
    std::string_view rest = block.substr(at + 1, name.size());
    return rest.size() == name.size()
        && std::equal(rest.begin(), rest.end(), name.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Cuts a UTF-8 text to at most `limit` bytes, at a character's start, and marks the cut.
void cut_to(std::string& text, size_t limit)
{
    constexpr std::string_view ellipsis = "\u2026";
    if (text.size() <= limit)
        return;
    size_t end = limit - ellipsis.size();
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    text += ellipsis;
}

// A block's markup as the text a viewer reads: tags dropped, <br> a line break, entities decoded,
// spaces collapsed as HTML does; at most k_max_caption_bytes. Each byte is looked at a bounded
// number of times, whatever the markup.
std::string block_text(std::string_view block)
{
    // Markup beyond this many bytes of text could not show anyway; reading on costs time only.
    const size_t enough = SamiCaptions::k_max_caption_bytes + 1;
    // The longest entity name looked for, with room to spare: "&" NAME ";" within this many bytes.
    constexpr size_t k_entity_reach = 8;
    std::string out;
    for (size_t i = 0; i < block.size() && out.size() < enough; ++i) {
        char c = block[i];
        if (c == '<') {
            size_t end = block.find('>', i);
            if (starts_tag(block, i, "br"))
                out += '\n';
            i = end == std::string_view::npos ? block.size() : end;
        } else if (c == '&') {
            size_t end = block.substr(0, i + k_entity_reach + 1).find(';', i);
            if (end == std::string_view::npos) {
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
    out.erase(0, first);
    cut_to(out, SamiCaptions::k_max_caption_bytes);
    return out;
}

// Where each opening of `tag` ("<sync", "<p") is in the text, in one pass.
std::vector<size_t> openings(std::string_view folded, std::string_view tag)
{
    std::vector<size_t> found;
    for (size_t at = folded.find(tag); at != std::string_view::npos; at = folded.find(tag, at + tag.size()))
        found.push_back(at);
    return found;
}

}

SamiCaptions SamiCaptions::parse(std::string_view bytes)
{
    std::string text = is_utf8(bytes) ? std::string(bytes) : base::ansi_to_utf8(bytes);
    std::string folded = lower(text);
    const std::vector<size_t> syncs = openings(folded, "<sync");
    const std::vector<size_t> paragraphs = openings(folded, "<p");
    SamiCaptions result;
    std::optional<std::string> shown_class;
    // Every search below moves forward only, so the whole parse is linear in the file's size.
    size_t body_end = folded.find("</body");
    auto paragraph = paragraphs.begin();
    auto sync = syncs.begin();
    while (sync != syncs.end()) {
        const size_t at = *sync;
        const size_t tag_end = folded.find('>', at);
        if (tag_end == std::string::npos)
            break;
        sync = std::upper_bound(sync, syncs.end(), tag_end);
        const size_t next = sync != syncs.end() ? *sync : std::string::npos;
        if (body_end != std::string::npos && body_end < tag_end)
            body_end = folded.find("</body", tag_end);
        const size_t block_end = std::min({ next, body_end, folded.size() });
        std::optional<int64_t> start = start_time(attribute(tag_text(folded, at), "start"));
        while (paragraph != paragraphs.end() && *paragraph < tag_end)
            ++paragraph;
        for (auto p = paragraph; start && p != paragraphs.end() && *p < block_end; ++p) {
            std::string paragraph_class = attribute(tag_text(folded, *p), "class");
            if (!shown_class)
                shown_class = paragraph_class;
            if (paragraph_class != *shown_class)
                continue;
            const size_t paragraph_end = std::next(p) != paragraphs.end() ? std::min(*std::next(p), block_end) : block_end;
            result.m_captions.push_back({ *start, block_text(std::string_view(text).substr(*p, paragraph_end - *p)) });
            break;
        }
    }
    std::stable_sort(result.m_captions.begin(), result.m_captions.end(),
                     [](const Caption& a, const Caption& b) { return a.start_ms < b.start_ms; });
    return result;
}

std::optional<size_t> SamiCaptions::index_at(int64_t ms) const
{
    auto after = std::upper_bound(m_captions.begin(), m_captions.end(), ms,
                                  [](int64_t time, const Caption& caption) { return time < caption.start_ms; });
    if (after == m_captions.begin())
        return std::nullopt;
    return size_t(std::prev(after) - m_captions.begin());
}

std::string SamiCaptions::text_at(int64_t ms) const
{
    std::optional<size_t> index = index_at(ms);
    return index ? m_captions[*index].text : std::string();
}

}
