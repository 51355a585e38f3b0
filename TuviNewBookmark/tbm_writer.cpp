#include "TuviNewBookmark/tbm_writer.h"

#include "TuviNewBookmark/tbm_format.h"
#include "platform/base/error.h"
#include "platform/base/format.h"

#include <algorithm>

namespace tuvi::bookmark {

namespace {

void append_text(std::vector<uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

void append_field(std::vector<uint8_t>& out, int64_t value)
{
    long fitted = static_cast<long>(std::clamp(value, k_tbm_field_min, k_tbm_field_max));
    append_text(out, base::format("%09ld", fitted));
}

}

std::vector<uint8_t> write_tbm(std::span<const TbmEntry> entries)
{
    entries = entries.first(std::min(entries.size(), k_tbm_max_written_records));
    size_t payload = 0;
    for (const TbmEntry& entry : entries) {
        if (entry.picture.size() > static_cast<size_t>(k_tbm_field_max))
            throw base::Error(base::format("A bookmark picture of %zu bytes is too large for the bookmark file "
                                           "(at most %lld bytes).",
                entry.picture.size(), static_cast<long long>(k_tbm_field_max)));
        payload += entry.picture.size();
    }

    std::vector<uint8_t> out;
    out.reserve(k_tbm_header_size + k_tbm_columns * k_tbm_field_width * entries.size() + payload);
    append_text(out, std::string(k_tbm_signature) + base::format("%03d", static_cast<int>(entries.size())));
    for (const TbmEntry& entry : entries)
        append_field(out, static_cast<int64_t>(entry.picture.size()));
    for (const TbmEntry& entry : entries)
        append_field(out, entry.time_ms);
    for (size_t i = 0; i < entries.size(); ++i)
        append_field(out, 0);
    for (const TbmEntry& entry : entries)
        out.insert(out.end(), entry.picture.begin(), entry.picture.end());
    return out;
}

}
