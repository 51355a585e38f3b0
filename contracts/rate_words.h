#pragma once

// The rate block's bytes: nine 16-bit little-endian words, 18 bytes, shared under a fixed name
// with a writer in another process. The rate is (w5 - w2) x 0.1, both words signed; the other
// words are filler with no meaning. Readers and writers touch the words without a lock, a word
// at a time, so a reader may see one word of an update and not the other; the filter answers a
// difference outside 5..80 by writing a fresh block at rate 1.0.
// Free of any platform type: the filter, ratewriter and velotune use it on copies of the block's
// bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tuvi::contracts {

// The name writers know the block by.
inline constexpr const char* k_rate_block_name = "C5C39268-EDC2-8111-7211-5DC0302C7858";
inline constexpr std::size_t k_rate_block_size = 18;

// Word indexes of the base value and of the base plus the rate in tenths.
inline constexpr std::size_t k_base_word = 2;
inline constexpr std::size_t k_rate_word = 5;

// Differences w5 - w2 the filter plays: rates 0.5 to 8.0.
inline constexpr int k_min_tenths = 5;
inline constexpr int k_max_tenths = 80;
// The difference of a freshly seeded block: rate 1.0.
inline constexpr int k_unit_tenths = 10;
// The highest base a seeded block has, so that base + 80 still fits a signed word.
inline constexpr int k_max_seeded_base = 30000;

using RateWords = std::array<std::int16_t, 9>;

// A fresh block at rate 1.0: the C library generator seeded with the current time, then w0, w1,
// w2 (drawn again while above 30000), w3, w4 drawn in this order, w5 = w2 + 10, then w6, w7, w8;
// every drawn word 0..32767.
RateWords seeded_words();

// One word as its two bytes, the way a writer puts it in on its own.
std::array<std::uint8_t, 2> word_bytes(std::int16_t value);
// All 18 bytes.
void write_words(std::span<std::uint8_t, k_rate_block_size> bytes, const RateWords& words);
RateWords read_words(std::span<const std::uint8_t, k_rate_block_size> bytes);

// w5 - w2 as integers.
int rate_difference(std::span<const std::uint8_t, k_rate_block_size> bytes);

// The rate in tenths when it is one the block can carry (0.5 to 8.0 on the 0.1 grid).
std::optional<int> rate_tenths(double rate);

// The rate a difference of `tenths` stands for, as the filter plays it: tenths x 0.1.
double tenths_rate(int tenths);

// The rate a difference w5 - w2 stands for when the filter plays it as it is (tenths_rate);
// nothing for one outside 5..80, which the filter answers with a fresh block at rate 1.0.
std::optional<double> played_rate(int difference);

// The rate as a filter plays it when the block carries it: tenths x 0.1, which is not always the
// double nearest the decimal (12 x 0.1 is 1.2000000000000002); other rates as they are.
double block_rate(double rate);

}
