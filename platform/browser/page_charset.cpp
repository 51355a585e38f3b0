#include "platform/browser/page_charset.h"

#include "platform/base/text.h"
#include "platform/browser/ascii_text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tuvi::browser {

namespace {

// A page declares its charset within its first bytes; further in, the word is page text.
constexpr size_t k_prescan_bytes = 1024;
constexpr std::string_view k_utf8_bom = "\xEF\xBB\xBF";

// The name after the first "charset=" in `text`, lower case, without quotes; empty when none.
std::string declared_charset(std::string_view text)
{
    std::string lowered = ascii_lower(text);
    size_t at = lowered.find("charset=");
    if (at == std::string::npos)
        return {};
    at += 8;
    while (at < lowered.size() && (lowered[at] == '"' || lowered[at] == '\'' || lowered[at] == ' '))
        ++at;
    size_t end = at;
    while (end < lowered.size() && (std::isalnum(static_cast<unsigned char>(lowered[end])) || lowered[end] == '-'
               || lowered[end] == '_'))
        ++end;
    return lowered.substr(at, end - at);
}

bool is_korean_code_page(std::string_view charset)
{
    static constexpr std::array<std::string_view, 6> k_names { "euc-kr", "cp949", "ks_c_5601-1987",
        "windows-949", "x-windows-949", "ks_c_5601" };
    return std::find(k_names.begin(), k_names.end(), charset) != k_names.end();
}

}

std::string page_text_utf8(std::string_view bytes, std::string_view content_type)
{
    std::string charset = declared_charset(content_type);
    if (charset.empty())
        charset = declared_charset(bytes.substr(0, k_prescan_bytes));
    if (is_korean_code_page(charset))
        return base::ansi_to_utf8(bytes);
    if (bytes.starts_with(k_utf8_bom))
        bytes.remove_prefix(k_utf8_bom.size());
    return std::string(bytes);
}

}
