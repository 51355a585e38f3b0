/*
 * Turns a name from the page into a MediaLocation. A file: URL, or a name with no URL scheme,
 * becomes "file:" plus an absolute path, once it is checked to be a regular file. http and https
 * pass through as remote, and every other scheme throws. media_key strips "file:" off again so
 * that the key reopens through locate_media. The server helpers build http URLs from a checked
 * host and port, or pull an item number or path out of a "kpl" streaming name.
 */
#include "TuviMediaPlayer/media_name.h"

#include "platform/base/error.h"
#include "platform/base/file_bytes.h"

#include <cctype>
#include <sys/stat.h>

namespace tuvi::mediaplayer {

namespace {

constexpr std::string_view k_file_scheme = "file:";
constexpr std::string_view k_streaming_marker = "://";

// Only the text's side is lowered, so the prefix must be given in lowercase, as "file:" and "kpl"
// are.
bool starts_with_nocase(const std::string& text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// The scheme of a URL ("http" of "http://..."), or empty when the name has none: a scheme is a
// letter followed by letters, digits, "+", "-" or "." up to "://". A relative file name with a
// colon ("lec:ture.mp4") has no "//" after it, so it stays a file name.
std::string scheme_of(const std::string& name)
{
    size_t colon = name.find("://");
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return {};
    for (size_t i = 0; i < colon; ++i) {
        char c = name[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    }
    std::string scheme = name.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string percent_decoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs both hex digits inside the text, so a trailing "%4" or a "%zz" is copied
        // as it stands; "a%20b" decodes to "a b".
        bool escape = text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0;
        if (escape) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    // Checked after decoding, since a decoded NUL would cut the path short where stat and FFmpeg
    // read it as a C string.
    if (out.find('\0') != std::string::npos)
        throw base::Error("a file: URL may not hold %00: " + text);
    return out;
}

// The path of a file: URL: "file:///a/b", "file://localhost/a/b" and "file:/a/b" name /a/b.
std::string file_url_path(const std::string& url)
{
    std::string rest = url.substr(k_file_scheme.size());
    if (rest.rfind("//", 0) == 0) {
        rest.erase(0, 2);
        size_t slash = rest.find('/');
        std::string host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost")
            throw base::Error("the file: URL names another computer (" + host + "): " + url);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    return percent_decoded(rest);
}

MediaLocation local_file(const std::filesystem::path& file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        throw base::Error("the media file " + base::path_for_message(file) + " does not exist");
    if (!S_ISREG(status.st_mode))
        throw base::Error(base::path_for_message(file) + " is not a regular file (a folder, device or pipe is never played)");
    // A relative name is made absolute against the current directory at the time of this call.
    return { std::string(k_file_scheme) + std::filesystem::absolute(file).string(), false };
}

bool host_allowed(const std::string& host)
{
    if (host.empty())
        return false;
    // A bracketed host must hold only hex digits, colons and dots, with the first other character
    // being the closing bracket; "[]" fails on its size.
    if (host.front() == '[')
        return host.back() == ']' && host.size() > 2
            && host.find_first_not_of("0123456789abcdefABCDEF:.", 1) == host.size() - 1;
    return host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") == std::string::npos;
}

std::string server_root(const std::string& host, int32_t port)
{
    if (!host_allowed(host))
        throw base::Error("the lecture server's address \"" + host + "\" is not a host name or IP address");
    if (port < 1 || port > 65535)
        throw base::Error("the lecture server's port " + std::to_string(port) + " is not between 1 and 65535");
    return "http://" + host + ":" + std::to_string(port);
}

// The part of a streaming name between the server and the last colon; empty when the name is not
// one.
std::string streaming_part(const std::string& name)
{
    if (!starts_with_nocase(name, "kpl"))
        return {};
    size_t marker = name.find(k_streaming_marker);
    if (marker == std::string::npos)
        return {};
    size_t slash = name.find('/', marker + k_streaming_marker.size());
    size_t colon = name.rfind(':');
    if (slash == std::string::npos || colon == std::string::npos || colon < slash)
        return {};
    return name.substr(slash + 1, colon - slash - 1);
}

}

std::string media_key(const MediaLocation& location)
{
    // Only a local "file:" URL is shortened; the path stays undecoded, and locate_media takes it
    // as a plain file name, never decoding it again.
    if (location.remote || location.url.rfind(k_file_scheme, 0) != 0)
        return location.url;
    return location.url.substr(k_file_scheme.size());
}

MediaLocation locate_media(const std::string& name)
{
    if (name.empty())
        throw base::Error("no media name was given");
    if (name.find('\0') != std::string::npos)
        throw base::Error("a media name may not hold a NUL byte");
    // Tested before scheme_of, because "file:/a/b" has no "://" and would otherwise pass as a
    // relative file name.
    if (starts_with_nocase(name, k_file_scheme))
        return local_file(file_url_path(name));
    std::string scheme = scheme_of(name);
    if (scheme.empty())
        return local_file(name);
    if (scheme == "http" || scheme == "https")
        return { name, true };
    throw base::Error("the player plays local files and http or https addresses only, not " + scheme + ": " + name);
}

std::string server_file_url(const std::string& host, int32_t port, const std::string& path)
{
    static constexpr char k_hex[] = "0123456789ABCDEF";
    std::string encoded;
    // Bytes are read as unsigned so that high bytes stay positive for isalnum and the shifts; "a
    // b" becomes "a%20b".
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += k_hex[c >> 4];
            encoded += k_hex[c & 15];
        }
    }
    if (encoded.empty() || encoded.front() != '/')
        encoded.insert(0, "/");
    return server_root(host, port) + encoded;
}

std::string server_item_url(const std::string& host, int32_t port, int32_t item)
{
    return server_root(host, port) + "/items/" + std::to_string(item) + ".mp4";
}

int32_t streaming_name_item(const std::string& name)
{
    std::string part = streaming_part(name);
    // At most nine digits keeps stoi inside int32_t; a part such as "47a" yields 0, the same as a
    // name that is not a streaming name.
    if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(part);
}

std::string streaming_name_path(const std::string& name)
{
    std::string part = streaming_part(name);
    return part.empty() ? name : "/" + part;
}

}
