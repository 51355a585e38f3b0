#include "platform/com/guid.h"

#include "platform/base/format.h"

#include <functional>

namespace tuvi::com {

std::optional<Guid> Guid::parse(std::u16string_view text)
{
    std::string narrow;
    for (char16_t c : text) {
        if (c > 0x7F)
            return std::nullopt;
        narrow += static_cast<char>(c);
    }
    return parse(std::string_view(narrow));
}

std::string Guid::to_string() const
{
    return base::format("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3, data4[0],
        data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
}

std::u16string Guid::to_u16string() const
{
    std::string text = to_string();
    return std::u16string(text.begin(), text.end());
}

}

size_t std::hash<tuvi::com::Guid>::operator()(const tuvi::com::Guid& guid) const noexcept
{
    uint64_t low = 0;
    for (uint8_t byte : guid.data4)
        low = low << 8 | byte;
    uint64_t high = uint64_t(guid.data1) << 32 | uint64_t(guid.data2) << 16 | guid.data3;
    return std::hash<uint64_t>()(high) ^ (std::hash<uint64_t>()(low) * 0x9E3779B97F4A7C15ull);
}
