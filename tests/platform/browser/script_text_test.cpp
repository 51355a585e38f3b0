#include "platform/browser/script/script_text.h"

#include <gtest/gtest.h>

using namespace tuvi::browser;

TEST(ScriptText, KeepsEveryUtf16TextThroughTheEngineForm)
{
    const std::u16string texts[] = { u"", u"Kinoplay.PlayPause(0);", u"재생중 | MP3파일로 음성 녹음중", u"\U0001F600",
        std::u16string(1, char16_t(0xD800)) + u"x" };
    for (const std::u16string& text : texts)
        EXPECT_EQ(script_to_utf16(utf16_to_script(text)), text);

    // Each UTF-16 unit on its own: a character outside the BMP is two 3-byte sequences.
    EXPECT_EQ(utf16_to_script(u"\U0001F600"), "\xED\xA0\xBD\xED\xB8\x80");
    EXPECT_EQ(script_to_utf8(utf8_to_script("정지 \U0001F600")), "정지 \U0001F600");
}

TEST(ScriptText, ReadsFourByteSequencesAndReplacesBrokenOnes)
{
    EXPECT_EQ(script_to_utf16("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(script_to_utf16("a\xC3"), u"a\uFFFD");
    EXPECT_EQ(script_to_utf16("\xFF" "b"), u"\uFFFDb");
}
