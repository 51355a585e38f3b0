#include "contracts/rate_words.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tuvi::contracts {

namespace {

static_assert(std::endian::native == std::endian::little, "the block's words are little-endian");

// The generator gives up to RAND_MAX; the block's filler words hold 0..32767.
constexpr int k_word_mask = 0x7FFF;

std::int16_t drawn() { return static_cast<std::int16_t>(std::rand() & k_word_mask); }

}

RateWords seeded_words()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    RateWords words {};
    words[0] = drawn();
    words[1] = drawn();
    do
        words[k_base_word] = drawn();
    while (words[k_base_word] > k_max_seeded_base);
    words[3] = drawn();
    words[4] = drawn();
    words[k_rate_word] = static_cast<std::int16_t>(words[k_base_word] + k_unit_tenths);
    words[6] = drawn();
    words[7] = drawn();
    words[8] = drawn();
    return words;
}

std::array<std::uint8_t, 2> word_bytes(std::int16_t value)
{
    std::array<std::uint8_t, 2> bytes {};
    std::memcpy(bytes.data(), &value, bytes.size());
    return bytes;
}

void write_words(std::span<std::uint8_t, k_rate_block_size> bytes, const RateWords& words)
{
    std::memcpy(bytes.data(), words.data(), k_rate_block_size);
}

RateWords read_words(std::span<const std::uint8_t, k_rate_block_size> bytes)
{
    RateWords words {};
    std::memcpy(words.data(), bytes.data(), k_rate_block_size);
    return words;
}

int rate_difference(std::span<const std::uint8_t, k_rate_block_size> bytes)
{
    const RateWords words = read_words(bytes);
    return words[k_rate_word] - words[k_base_word];
}

double tenths_rate(int tenths) { return tenths * 0.1; }

std::optional<double> played_rate(int difference)
{
    if (difference < k_min_tenths || difference > k_max_tenths)
        return std::nullopt;
    return tenths_rate(difference);
}

double block_rate(double rate)
{
    const std::optional<int> tenths = rate_tenths(rate);
    return tenths ? tenths_rate(*tenths) : rate;
}

std::optional<int> rate_tenths(double rate)
{
    const double scaled = rate * 10.0;
    if (!std::isfinite(scaled))
        return std::nullopt;
    const long tenths = std::lround(scaled);
    if (std::fabs(scaled - static_cast<double>(tenths)) > 1e-9 || tenths < k_min_tenths || tenths > k_max_tenths)
        return std::nullopt;
    return static_cast<int>(tenths);
}

}
