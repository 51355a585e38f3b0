#pragma once

// Reads a TBM bookmark file (tbm_format.h) from its bytes. The reader never looks past the bytes
// it is given, whatever the header and the columns claim: it reads the three columns for any
// count the header can carry, and the first record whose fields are missing or malformed, whose
// lengths are negative, or whose bytes run past the end stops the reading there. The records
// before it are returned. The bookmark control calls it when it loads its file; any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tuvi::bookmark {

struct TbmRecord {
    std::span<const uint8_t> picture; // into the file's bytes
    int32_t time_ms { 0 };
    std::span<const uint8_t> text; // empty when the record has none
};

struct TbmContents {
    // The header's record count, as the header says it (it may be 0 or negative); 0 when the
    // header is not a TBM header.
    int32_t count { 0 };
    // The records wholly present, in file order: none when count is 0 or below.
    std::vector<TbmRecord> records;
};

// Nothing for a file shorter than k_tbm_min_file_size: such a file is ignored altogether.
std::optional<TbmContents> read_tbm(std::span<const uint8_t> file);

}
