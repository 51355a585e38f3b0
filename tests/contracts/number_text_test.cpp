// The numbers that arrive as text: plain decimal, the whole text, no locale.

#include "contracts/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

using namespace tuvi::contracts;

// Only an optional single sign followed by decimal digits, covering the whole text, is accepted;
// leading zeros are fine, while any space, second sign, point or letter fails, and so does a value
// past int32, so "2147483648" fails but "-2147483648" gives INT32_MIN.
TEST(NumberText, WholeNumbersAreDecimalDigitsWithAnOptionalSign)
{
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        { "2000", 2000 },
        { "-5", -5 },
        { "+7", 7 },
        { "007", 7 },
        { "2147483647", 2147483647 },
        { "-2147483648", INT32_MIN },
        { "2147483648", std::nullopt },
        { "", std::nullopt },
        { "+", std::nullopt },
        { "+-1", std::nullopt },
        { "12a", std::nullopt },
        { " 12", std::nullopt },
        { "\n12", std::nullopt },
        { "1.5", std::nullopt },
    };
    // The text is streamed on failure to name the failing case.
    for (auto [text, value] : cases)
        EXPECT_EQ(parse_integer(text), value) << text;
}

// Exponents, a sign and a missing integer part (".5") are accepted, but infinity, NaN, overflow to
// infinity ("1e999") and trailing spaces are not.
TEST(NumberText, RealNumbersAreFiniteDecimals)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        { "754321.9", 754321.9 },
        { "-2.5", -2.5 },
        { "+3", 3.0 },
        { "1e3", 1000.0 },
        { ".5", 0.5 },
        { "lec/a01.kpl", std::nullopt },
        { "", std::nullopt },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
        { "1e999", std::nullopt },
        { "4711 ", std::nullopt },
    };
    for (auto [text, value] : cases)
        EXPECT_EQ(parse_real(text), value) << text;
}

// The fraction is dropped toward zero, so -1.5 gives -1 and -2147483648.9 still fits as INT32_MIN,
// while 2147483648.0, NaN and infinity give no value.
TEST(NumberText, TruncationTowardZeroWithinThirtyTwoBits)
{
    EXPECT_EQ(truncate_to_int32(754321.9), 754321);
    EXPECT_EQ(truncate_to_int32(-1.5), -1);
    EXPECT_EQ(truncate_to_int32(2147483647.9), 2147483647);
    EXPECT_EQ(truncate_to_int32(-2147483648.9), INT32_MIN);
    EXPECT_EQ(truncate_to_int32(2147483648.0), std::nullopt);
    EXPECT_EQ(truncate_to_int32(std::nan("")), std::nullopt);
    EXPECT_EQ(truncate_to_int32(std::numeric_limits<double>::infinity()), std::nullopt);
}
