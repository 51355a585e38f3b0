// How values become statement text.

#include "TuviPlayer/script_text.h"
#include "TuviPlayer/time_text.h"

#include <gtest/gtest.h>

#include <utility>

using namespace tuvi::player;

TEST(ScriptText, LiteralsEscapeOnlyWhatWouldEndThemOrTheLine)
{
    struct Case {
        const char* text;
        char quote;
        const char* escaped;
    };
    const Case cases[] = {
        { "http://media.example/lec/a01.wmv", '"', "http://media.example/lec/a01.wmv" },
        { "C:\\lec\\a01.smi", '\'', "C:\\\\lec\\\\a01.smi" },
        { "it's \"here\"", '\'', "it\\'s \"here\"" },
        { "it's \"here\"", '"', "it's \\\"here\\\"" },
        { "two\r\nlines", '"', "two\\r\\nlines" },
        // 강의 in code page 949: its bytes pass untouched.
        { "\xB0\xAD\xC0\xC7", '"', "\xB0\xAD\xC0\xC7" },
        { "", '"', "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(escaped_for_literal(c.text, c.quote), c.escaped) << c.text;
    EXPECT_EQ(quoted_literal("a\"b"), "\"a\\\"b\"");
}

TEST(ScriptText, RealNumbersInGeneralFormatWithFifteenDigits)
{
    const std::pair<double, const char*> cases[] = {
        { 2.0, "2" },
        { -2.5, "-2.5" },
        { double(1.2f), "1.20000004768372" },
        { 5.0, "5" },
        { -0.0, "-0" },
        { 0.1, "0.1" },
        { 1e20, "1e+20" },
        { 123456789012345678.0, "1.23456789012346e+17" },
    };
    for (auto [value, text] : cases)
        EXPECT_EQ(real_text(value), text) << value;
}

TEST(TimeText, MinutesAndSecondsOfWholeSeconds)
{
    struct Case {
        int ms;
        const char* duration;
        const char* position;
    };
    const Case cases[] = {
        { 0, "00:00 ", "00:00 | " },
        { 1, "00:00 ", "00:00 | " },
        { 61999, "01:01 ", "01:01 | " },
        { 754321, "12:34 ", "12:34 | " },
        { 3600000, "60:00 ", "60:00 | " },      // minutes do not wrap at an hour
        { 6000000, "100:00 ", "100:00 | " },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(duration_text(c.ms), c.duration) << c.ms;
        EXPECT_EQ(position_text(c.ms), c.position) << c.ms;
    }
}
