#pragma once

// Writes a TBM bookmark file (tbm_format.h) as bytes: the header, the three columns and the
// pictures, in the order given. The bookmark control calls it when it saves; any thread.

#include <cstdint>
#include <span>
#include <vector>

namespace tuvi::bookmark {

struct TbmEntry {
    std::span<const uint8_t> picture; // a JPEG file's bytes, copied whole
    int32_t time_ms { 0 };
};

// Writes the first k_tbm_max_written_records entries and leaves the rest out. A time beyond what
// a field can hold is written as the nearest value it can. Throws tuvi::base::Error for a
// picture longer than a length field can say (k_tbm_field_max bytes).
std::vector<uint8_t> write_tbm(std::span<const TbmEntry> entries);

}
