#pragma once

// Globally unique identifiers: class ids, interface ids, type library ids. The text form is the
// registry's: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", braces required, hex digits of either case
// accepted and written in upper case. Identifiers written in code use guid("{...}"), which the
// compiler checks.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tuvi::com {

struct Guid {
    uint32_t data1 { 0 };
    uint16_t data2 { 0 };
    uint16_t data3 { 0 };
    std::array<uint8_t, 8> data4 {};

    // Empty when the text is not exactly one braced GUID (no surrounding spaces).
    static constexpr std::optional<Guid> parse(std::string_view text);
    static std::optional<Guid> parse(std::u16string_view text);

    std::string to_string() const;
    std::u16string to_u16string() const;

    constexpr bool is_null() const { return *this == Guid {}; }

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
};

// A GUID spelled in the source; a malformed literal fails to compile.
consteval Guid guid(std::string_view text)
{
    std::optional<Guid> parsed = Guid::parse(text);
    if (!parsed)
        throw "malformed GUID literal";
    return *parsed;
}

namespace detail {

constexpr int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[at]; empty when one of them is not a hex digit.
constexpr std::optional<uint32_t> hex_field(std::string_view text, size_t at, size_t digits)
{
    uint32_t value = 0;
    for (size_t i = 0; i < digits; ++i) {
        int digit = hex_digit(text[at + i]);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

}

constexpr std::optional<Guid> Guid::parse(std::string_view text)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters, dashes at 9, 14, 19 and 24.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    for (size_t dash : { 9u, 14u, 19u, 24u })
        if (text[dash] != '-')
            return std::nullopt;
    auto d1 = detail::hex_field(text, 1, 8);
    auto d2 = detail::hex_field(text, 10, 4);
    auto d3 = detail::hex_field(text, 15, 4);
    if (!d1 || !d2 || !d3)
        return std::nullopt;
    Guid result { *d1, static_cast<uint16_t>(*d2), static_cast<uint16_t>(*d3), {} };
    constexpr size_t byte_at[8] = { 20, 22, 25, 27, 29, 31, 33, 35 };
    for (size_t i = 0; i < 8; ++i) {
        auto byte = detail::hex_field(text, byte_at[i], 2);
        if (!byte)
            return std::nullopt;
        result.data4[i] = static_cast<uint8_t>(*byte);
    }
    return result;
}

}

template <>
struct std::hash<tuvi::com::Guid> {
    size_t operator()(const tuvi::com::Guid& guid) const noexcept;
};
