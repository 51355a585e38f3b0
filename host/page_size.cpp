#include "host/page_size.h"

#include <charconv>

namespace tuvi::host {

namespace {

constexpr int k_largest_side = 16384;

std::optional<int> side_of(std::string_view text)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > k_largest_side)
        return std::nullopt;
    return value;
}

}

std::optional<PageSize> parse_page_size(std::string_view text)
{
    size_t cross = text.find('x');
    if (cross == std::string_view::npos)
        return std::nullopt;
    std::optional<int> width = side_of(text.substr(0, cross));
    std::optional<int> height = side_of(text.substr(cross + 1));
    if (!width || !height)
        return std::nullopt;
    return PageSize { *width, *height };
}

}
