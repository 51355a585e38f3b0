#pragma once

// The rate block as its other writers know it, in literal bytes rather than our own word
// constants: nine little-endian signed words, the base in bytes 4-5 (w2), the base plus the rate
// in tenths in bytes 10-11 (w5), filler in the rest. For the tests of the block and of the filter
// that reads it.

#include "platform/kernel/named_mapping.h"

#include <array>
#include <cstdint>
#include <string>

namespace tuvi::test {

// The block's 18 bytes as another process sees them.
using BlockBytes = std::array<std::uint8_t, 18>;

inline BlockBytes block_bytes(const std::string& name)
{
    auto mapping = kernel::NamedMapping::open_existing(name);
    BlockBytes bytes {};
    if (mapping)
        mapping->read(0, bytes);
    return bytes;
}

inline constexpr BlockBytes k_writers_block {
    0x11, 0x11, 0x22, 0x22, // w0, w1: filler
    0x39, 0x30, // w2: the base, 12345
    0x33, 0x33, 0x44, 0x44, // w3, w4: filler
    0x58, 0x30, // w5: the base + 31
    0x66, 0x66, 0x77, 0x77, 0x08, 0x08, // w6, w7, w8: filler
};

}
