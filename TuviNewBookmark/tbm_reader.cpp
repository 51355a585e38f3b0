#include "TuviNewBookmark/tbm_reader.h"

#include "TuviNewBookmark/tbm_format.h"

#include <algorithm>

namespace tuvi::bookmark {

namespace {

bool is_space(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// A decimal number read from a fixed-width field the way "%<width>d" reads it: spaces first,
// then an optional sign and at least one digit, up to the end of the field; what follows the
// digits is ignored. Nothing when the field holds no number.
std::optional<int64_t> scan_decimal(std::span<const uint8_t> field)
{
    size_t at = 0;
    while (at < field.size() && is_space(field[at]))
        ++at;
    bool negative = false;
    if (at < field.size() && (field[at] == '-' || field[at] == '+'))
        negative = field[at++] == '-';
    size_t first_digit = at;
    int64_t value = 0;
    for (; at < field.size() && is_digit(field[at]); ++at)
        value = value * 10 + (field[at] - '0');
    if (at == first_digit)
        return std::nullopt;
    return negative ? -value : value;
}

// The header's count, or 0 when the bytes do not begin with the signature and a number.
int32_t header_count(std::span<const uint8_t> file)
{
    bool signed_as_tbm = std::equal(k_tbm_signature.begin(), k_tbm_signature.end(), file.begin(),
        [](char expected, uint8_t byte) { return static_cast<uint8_t>(expected) == byte; });
    if (!signed_as_tbm)
        return 0;
    std::optional<int64_t> count = scan_decimal(file.subspan(k_tbm_signature.size(), k_tbm_count_width));
    return static_cast<int32_t>(count.value_or(0));
}

// Reads field `index` of the column that starts at `column`; nothing when it is not all there or
// holds no number.
std::optional<int64_t> field(std::span<const uint8_t> file, size_t column, size_t index)
{
    size_t start = column + index * k_tbm_field_width;
    if (start > file.size() || file.size() - start < k_tbm_field_width)
        return std::nullopt;
    return scan_decimal(file.subspan(start, k_tbm_field_width));
}

}

std::optional<TbmContents> read_tbm(std::span<const uint8_t> file)
{
    if (file.size() < k_tbm_min_file_size)
        return std::nullopt;
    TbmContents contents;
    contents.count = header_count(file);
    if (contents.count <= 0)
        return contents;

    size_t count = static_cast<size_t>(contents.count);
    size_t column_size = count * k_tbm_field_width;
    size_t lengths = k_tbm_header_size;
    size_t times = lengths + column_size;
    size_t text_lengths = times + column_size;
    size_t payload = text_lengths + column_size;
    for (size_t i = 0; i < count; ++i) {
        std::optional<int64_t> picture_length = field(file, lengths, i);
        std::optional<int64_t> time_ms = field(file, times, i);
        std::optional<int64_t> text_length = field(file, text_lengths, i);
        if (!picture_length || !time_ms || !text_length || *picture_length < 0 || *text_length < 0)
            break;
        size_t record_size = static_cast<size_t>(*picture_length) + static_cast<size_t>(*text_length);
        if (payload > file.size() || file.size() - payload < record_size)
            break;
        TbmRecord record;
        record.picture = file.subspan(payload, static_cast<size_t>(*picture_length));
        record.time_ms = static_cast<int32_t>(*time_ms);
        record.text = file.subspan(payload + record.picture.size(), static_cast<size_t>(*text_length));
        contents.records.push_back(record);
        payload += record_size;
    }
    return contents;
}

}
