#include "contracts/rate_block.h"

#include "platform/base/error.h"
#include "platform/kernel/named_mapping.h"

#include <cstdlib>
#include <limits>

namespace tuvi::contracts {

namespace {

constexpr const char* k_name_variable = "TUVI_RATE_BLOCK";

std::unique_ptr<kernel::NamedMapping> checked(std::unique_ptr<kernel::NamedMapping> mapping)
{
    if (mapping && mapping->size() < k_rate_block_size)
        throw base::Error("the rate block " + RateBlock::name() + " holds " + std::to_string(mapping->size())
            + " bytes instead of 18; close the program that made it");
    return mapping;
}

}

std::string RateBlock::name()
{
    const char* chosen = std::getenv(k_name_variable);
    return chosen && *chosen ? chosen : k_rate_block_name;
}

std::unique_ptr<RateBlock> RateBlock::open_or_create()
{
    auto mapping = checked(kernel::NamedMapping::create_or_open(name(), k_rate_block_size));
    std::unique_ptr<RateBlock> block(new RateBlock(std::move(mapping)));
    if (!block->m_existed)
        block->seed();
    return block;
}

std::unique_ptr<RateBlock> RateBlock::open_existing()
{
    auto mapping = checked(kernel::NamedMapping::open_existing(name()));
    if (!mapping)
        return nullptr;
    return std::unique_ptr<RateBlock>(new RateBlock(std::move(mapping)));
}

RateBlock::RateBlock(std::unique_ptr<kernel::NamedMapping> mapping)
    : m_mapping(std::move(mapping))
    , m_existed(m_mapping->existed())
{
}

RateBlock::~RateBlock() = default;

RateBlock::Bytes RateBlock::bytes() const
{
    Bytes bytes {};
    if (m_mapping->read(0, bytes) < k_rate_block_size)
        return Bytes {};
    return bytes;
}

int RateBlock::difference() const
{
    Bytes now = bytes();
    return rate_difference(now);
}

RateWords RateBlock::words() const
{
    Bytes now = bytes();
    return read_words(now);
}

void RateBlock::seed()
{
    Bytes fresh {};
    write_words(fresh, seeded_words());
    m_mapping->write(0, fresh);
}

void RateBlock::set_word(std::size_t index, std::int16_t value)
{
    m_mapping->write(2 * index, word_bytes(value));
}

void RateBlock::set_tenths(int tenths)
{
    if (words()[k_base_word] > std::numeric_limits<std::int16_t>::max() - tenths)
        seed();
    const int base = words()[k_base_word];
    set_word(k_rate_word, static_cast<std::int16_t>(base + tenths));
}

}
