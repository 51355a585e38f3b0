#pragma once

// ASCII case and blanks, as HTML attribute names, URL schemes, charset names and ids treat them:
// bytes outside ASCII (UTF-8 text) are left as they are.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace tuvi::browser {

inline std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

inline std::string ascii_upper(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

inline std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

}
