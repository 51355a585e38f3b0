#include "TuviPlayer/script_text.h"

#include <charconv>

namespace tuvi::player {

std::string escaped_for_literal(std::string_view text, char quote)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == quote)
            escaped.append(1, '\\').append(1, c);
        else if (c == '\r')
            escaped.append("\\r");
        else if (c == '\n')
            escaped.append("\\n");
        else
            escaped.push_back(c);
    }
    return escaped;
}

std::string quoted_literal(std::string_view text)
{
    return '"' + escaped_for_literal(text, '"') + '"';
}

std::string real_text(double value)
{
    // What printf's "%.15g" writes, but never with the decimal point of a locale.
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    return error == std::errc() ? std::string(text, end) : std::string();
}

}
