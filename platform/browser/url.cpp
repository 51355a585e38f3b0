#include "platform/browser/url.h"

#include "platform/browser/ascii_text.h"
#include "platform/base/error.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace tuvi::browser {

namespace {

// The scheme that starts `text` ("http" of "http://..."), or empty. One letter is a drive, not a
// scheme, as on the platform the pages were written for.
std::string_view scheme_of(std::string_view text)
{
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return {};
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = text[i];
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return text.substr(0, colon);
}

// Cuts the query and fragment off `rest`, which keeps what stood before them.
void split_tail(std::string_view& rest, std::string& query, std::string& fragment)
{
    size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        fragment = rest.substr(hash);
        rest = rest.substr(0, hash);
    }
    size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        query = rest.substr(question);
        rest = rest.substr(0, question);
    }
}

std::string remove_dot_segments(std::string_view path)
{
    std::vector<std::string_view> segments;
    size_t at = 1;
    while (at <= path.size()) {
        size_t slash = std::min(path.find('/', at), path.size());
        std::string_view segment = path.substr(at, slash - at);
        bool last = slash == path.size();
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
            if (last)
                segments.push_back({});
        } else if (segment == ".") {
            if (last)
                segments.push_back({});
        } else {
            segments.push_back(segment);
        }
        at = slash + 1;
    }
    std::string out;
    for (std::string_view segment : segments)
        out.append("/").append(segment);
    return out.empty() ? "/" : out;
}

bool keeps_unescaped(unsigned char c)
{
    return std::isalnum(c) || std::string_view("/-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string escape_path(std::string_view path)
{
    static constexpr char k_hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (keeps_unescaped(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += k_hex[c >> 4];
            out += k_hex[c & 15];
        }
    }
    return out;
}

std::string unescape(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

Url parse_url(std::string_view text, std::string_view scheme)
{
    Url url;
    url.scheme = ascii_lower(scheme);
    std::string_view rest = text.substr(scheme.size() + 1);
    split_tail(rest, url.query, url.fragment);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        size_t slash = std::min(rest.find('/'), rest.size());
        url.authority = ascii_lower(rest.substr(0, slash));
        rest = rest.substr(slash);
    }
    if (url.is_file() && url.authority == "localhost")
        url.authority.clear();
    if (!url.is_file() && url.authority.empty())
        throw base::Error("The address \"" + std::string(text) + "\" names no host.");
    url.path = remove_dot_segments(rest.starts_with('/') ? std::string(rest) : "/" + std::string(rest));
    return url;
}

Url parse_file_path(std::string_view text)
{
    Url url;
    url.scheme = "file";
    split_tail(text, url.query, url.fragment);
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(std::string(text)));
    url.path = escape_path(path.lexically_normal().string());
    return url;
}

}

std::string Url::href() const
{
    return scheme + "://" + authority + path + query + fragment;
}

std::filesystem::path Url::file_path() const
{
    return std::filesystem::path(unescape(path));
}

std::string Url::display_name() const
{
    return is_file() ? file_path().string() : scheme + "://" + authority + path;
}

Url parse_address(std::string_view address)
{
    std::string_view text = trim_blanks(address);
    if (text.empty())
        throw base::Error("The page address is empty.");
    std::string_view scheme = scheme_of(text);
    if (scheme.empty())
        return parse_file_path(text);
    std::string name = ascii_lower(scheme);
    if (name != "file" && name != "http" && name != "https")
        throw base::Error("The address \"" + std::string(text) + "\" uses the scheme \"" + name
            + ":\", which cannot be loaded here; give a file path or a file://, http:// or https:// address.");
    return parse_url(text, scheme);
}

Url resolve(const Url& base, std::string_view reference)
{
    std::string_view text = trim_blanks(reference);
    if (!scheme_of(text).empty())
        return parse_address(text);
    if (text.starts_with("//"))
        return parse_address(base.scheme + ":" + std::string(text));
    Url url = base;
    url.query.clear();
    url.fragment.clear();
    split_tail(text, url.query, url.fragment);
    if (text.empty()) {
        if (url.query.empty())
            url.query = base.query;
    } else if (text.starts_with('/')) {
        url.path = remove_dot_segments(text);
    } else {
        std::string directory = base.path.substr(0, base.path.rfind('/') + 1);
        url.path = remove_dot_segments(directory + std::string(text));
    }
    return url;
}

}
