#include "contracts/number_text.h"

#include <charconv>
#include <cmath>

namespace tuvi::contracts {

namespace {

// from_chars takes a minus sign but not a plus sign.
std::string_view without_plus(std::string_view text)
{
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

}

std::optional<int32_t> parse_integer(std::string_view text)
{
    text = without_plus(text);
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> parse_real(std::string_view text)
{
    text = without_plus(text);
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
        std::chars_format::general);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int32_t> truncate_to_int32(double value)
{
    double whole = std::trunc(value);
    if (!(whole >= INT32_MIN && whole <= INT32_MAX))
        return std::nullopt;
    return static_cast<int32_t>(whole);
}

}
