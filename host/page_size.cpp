#include "host/page_size.h"

#include <CLI/CLI.hpp>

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

void add_size_option(CLI::App& command, PageSize& size, const char* description)
{
    command
        .add_option_function<std::string>(
            "--size", [&size](const std::string& text) { size = *parse_page_size(text); }, description)
        ->option_text("WxH (default 1024x768)")
        ->check(CLI::Validator(
            [](const std::string& text) {
                return parse_page_size(text) ? std::string()
                                             : "takes WIDTHxHEIGHT in pixels, like 1024x768, not \"" + text + "\"";
            },
            "WxH"));
}

}
