#pragma once

// The size a page is shown at (--size WxH), for screenshots and windows.

#include <optional>
#include <string_view>

namespace CLI {
class App;
}

namespace tuvi::host {

struct PageSize {
    int width { 1024 };
    int height { 768 };
};

// "800x600" as a size; nothing for anything else, or for a side outside 1..16384.
std::optional<PageSize> parse_page_size(std::string_view text);

// Declares --size WxH on a verb's command, stored in `size` (which keeps its default unless given).
void add_size_option(CLI::App& command, PageSize& size, const char* description);

}
