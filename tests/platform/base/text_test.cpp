#include "platform/base/text.h"

#include <gtest/gtest.h>

using namespace tuvi::base;

namespace {

// "재생중" (playing) in each of the three forms.
const std::string k_playing_ansi = "\xC0\xE7\xBB\xFD\xC1\xDF";
const std::string k_playing_utf8 = "\xEC\x9E\xAC\xEC\x83\x9D\xEC\xA4\x91";
const std::u16string k_playing_utf16 = u"\uC7AC\uC0DD\uC911";

}

TEST(Text, HangulRoundTripsThroughEveryForm)
{
    EXPECT_EQ(ansi_to_utf16(k_playing_ansi), k_playing_utf16);
    EXPECT_EQ(utf16_to_ansi(k_playing_utf16), k_playing_ansi);
    EXPECT_EQ(ansi_to_utf8(k_playing_ansi), k_playing_utf8);
    EXPECT_EQ(utf8_to_ansi(k_playing_utf8), k_playing_ansi);
    EXPECT_EQ(utf8_to_utf16(k_playing_utf8), k_playing_utf16);
    EXPECT_EQ(utf16_to_utf8(k_playing_utf16), k_playing_utf8);
}

TEST(Text, MixedAsciiAndHangulKeepOrderAndEmbeddedNul)
{
    std::string ansi = std::string("403") + k_playing_ansi + std::string("\0x", 2);
    EXPECT_EQ(utf16_to_ansi(ansi_to_utf16(ansi)), ansi);
    EXPECT_EQ(ansi_to_utf16("").size(), 0u);
}

TEST(Text, InvalidBytesBecomeReplacementCharacters)
{
    struct Case {
        std::string ansi;
        std::u16string expected;
    };
    const Case cases[] = {
        { "a\xFF" "b", u"a\uFFFDb" },                          // a byte no sequence starts with
        { std::string("x") + "\xC0", u"x\uFFFD" },             // a lead byte cut off at the end
        { "\xC0\xE7\xFF", u"\uC7AC\uFFFD" },                   // a good syllable, then garbage
    };
    for (const auto& c : cases)
        EXPECT_EQ(ansi_to_utf16(c.ansi), c.expected) << c.ansi;
}

TEST(Text, UnicodeWithoutCodePage949FormBecomesQuestionMark)
{
    EXPECT_EQ(utf16_to_ansi(u"a\U0001F600b"), "a??b"); // each half of the surrogate pair
    EXPECT_EQ(utf16_to_ansi(u"\u0E01"), "?");           // Thai has no place in code page 949
}

TEST(Text, BrokenUtf8AndLoneSurrogatesDoNotThrow)
{
    EXPECT_EQ(utf8_to_utf16("a\xE0\x80"), u"a\uFFFD\uFFFD");
    std::u16string lone = u"x";
    lone += static_cast<char16_t>(0xD800);
    EXPECT_EQ(utf16_to_utf8(lone), "x\xEF\xBF\xBD");
}
