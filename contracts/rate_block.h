#pragma once

// The rate block as a named file mapping of this user: opened, or created and seeded at rate 1.0
// when no one holds it. It exists while any filter object or writer holds it, in any process;
// after the last one closes it, the next opener creates and seeds a new one. Each holder uses its
// own RateBlock on one thread at a time (the filter: its streaming thread, under the receive
// lock); holders in other processes write the same bytes meanwhile without a lock, and may cut
// the block short: a block of fewer than 18 bytes reads as all zero (a difference outside 5..80)
// and takes no writes.
//
// The name is the fixed one of rate_words.h, unless $TUVI_RATE_BLOCK names another: tests run
// with a block of their own so that they neither disturb nor see the user's.

#include "contracts/rate_words.h"

#include <memory>
#include <string>

namespace tuvi::kernel {
class NamedMapping;
}

namespace tuvi::contracts {

class RateBlock {
public:
    // The block, created and seeded when it did not exist. Throws tuvi::base::Error when the
    // mapping cannot be made or is smaller than 18 bytes (made by a writer that knows another
    // layout).
    static std::unique_ptr<RateBlock> open_or_create();
    // The block when someone holds it; nullptr otherwise. Throws like open_or_create.
    static std::unique_ptr<RateBlock> open_existing();
    // The block's name: $TUVI_RATE_BLOCK, else k_rate_block_name.
    static std::string name();

    ~RateBlock();
    RateBlock(const RateBlock&) = delete;
    RateBlock& operator=(const RateBlock&) = delete;

    // Whether the block was there already when this holder opened it.
    bool existed() const { return m_existed; }

    // w5 - w2.
    int difference() const;
    RateWords words() const;
    // Writes a fresh block at rate 1.0 (seeded_words).
    void seed();
    // Sets the rate to `tenths` (5..80) the way a writer does: w5 = w2 + tenths, keeping the base
    // word found; a base that leaves no room for the rate is replaced by a seeded one first.
    void set_tenths(int tenths);
    // Writes one word on its own, as a writer in another process does.
    void set_word(std::size_t index, std::int16_t value);

private:
    using Bytes = std::array<std::uint8_t, k_rate_block_size>;

    explicit RateBlock(std::unique_ptr<kernel::NamedMapping> mapping);
    // The block's bytes now; all zero when it has been cut short.
    Bytes bytes() const;

    std::unique_ptr<kernel::NamedMapping> m_mapping;
    bool m_existed { false };
};

}
