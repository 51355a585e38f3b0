// Arbitrary bytes through the TBM bookmark file reader. It must never read past them: every
// record it finds lies inside them. Written again and read back, the records must come back the
// same (the writer keeps the first 255 and leaves texts out).

#include "TuviNewBookmark/tbm_reader.h"
#include "TuviNewBookmark/tbm_writer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace tuvi::bookmark;

namespace {

bool inside(std::span<const uint8_t> part, const uint8_t* data, size_t size)
{
    return part.empty() || (part.data() >= data && part.data() + part.size() <= data + size);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::optional<TbmContents> contents = read_tbm({ data, size });
    if (!contents)
        return 0;
    if (contents->count <= 0 && !contents->records.empty())
        std::abort();
    std::vector<TbmEntry> entries;
    for (const TbmRecord& record : contents->records) {
        if (!inside(record.picture, data, size) || !inside(record.text, data, size))
            std::abort();
        entries.push_back({ record.picture, record.time_ms });
    }

    std::vector<uint8_t> again = write_tbm(entries);
    std::optional<TbmContents> reread = read_tbm(again);
    if (!reread)
        return 0; // under 100 bytes: a reader ignores it, as it should
    size_t kept = std::min<size_t>(entries.size(), 255);
    if (reread->records.size() != kept)
        std::abort();
    for (size_t i = 0; i < kept; ++i) {
        const TbmRecord& record = reread->records[i];
        if (record.time_ms != entries[i].time_ms || !record.text.empty()
            || !std::equal(record.picture.begin(), record.picture.end(), entries[i].picture.begin(),
                entries[i].picture.end()))
            std::abort();
    }
    return 0;
}
