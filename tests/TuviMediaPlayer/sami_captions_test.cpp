/*
 * Tests SamiCaptions::parse and the lookups on its result. The cases cover which caption shows at
 * a given time and how entities, line breaks and runs of spaces become text. They also check that
 * a code page 949 file is read, that broken or pathological input parses without failing and keeps
 * what it holds, and that an over-long caption is cut at a whole character and marked with an
 * ellipsis.
 */
#include "TuviMediaPlayer/sami_captions.h"

#include "platform/base/text.h"

#include <gtest/gtest.h>

namespace tuvi::mediaplayer {
namespace {

// At 1000 ms the file has two classes, KRCC and ENCC, and the test expects only the KRCC text. The
// &nbsp; paragraph at 4000 ms counts as a caption whose text is empty.
const char* two_languages = R"(<SAMI><HEAD><STYLE TYPE="text/css"><!--
.KRCC { Name:Korean; lang:ko-KR; } .ENCC { Name:English; lang:en-US; } --></STYLE></HEAD>
<BODY>
<SYNC Start=1000><P Class=KRCC>안녕하세요<br>강의를 시작합니다
<P Class=ENCC>Hello<br>The lecture begins
<SYNC Start="4000"><P Class=KRCC>&nbsp;
<SYNC Start=6500><P Class=KRCC>A &amp; B &lt;tags&gt;   spread
   over   lines
</BODY></SAMI>)";

TEST(SamiCaptionsTest, ShowsTheFirstClassAtEachTime)
{
    SamiCaptions captions = SamiCaptions::parse(two_languages);
    // There are three captions, one per SYNC, even though the first SYNC holds two paragraphs.
    ASSERT_EQ(captions.captions().size(), 3u);
    struct Case {
        int64_t ms;
        const char* text;
    };
    // Before the first sync the text is empty. Each caption holds until the next start, so 3999
    // still shows the 1000 ms text, and the last caption lasts past the end of the file. <br>
    // becomes a newline, while line breaks and runs of spaces in the text fold to a single space.
    for (Case c : { Case { 0, "" }, Case { 999, "" }, Case { 1000, "안녕하세요\n강의를 시작합니다" },
                    Case { 3999, "안녕하세요\n강의를 시작합니다" }, Case { 4000, "" },
                    Case { 6500, "A & B <tags> spread over lines" }, Case { 999999, "A & B <tags> spread over lines" } })
        EXPECT_EQ(captions.text_at(c.ms), c.text) << c.ms;
}

TEST(SamiCaptionsTest, ReadsCodePage949Files)
{
    // The UTF-8 sample is turned into ANSI bytes, which the test name takes to be code page 949;
    // parse must still give back UTF-8 text.
    std::string ansi = base::utf8_to_ansi("<SAMI><BODY><SYNC Start=0><P>자막</BODY></SAMI>");
    EXPECT_EQ(SamiCaptions::parse(ansi).text_at(10), "자막");
}

TEST(SamiCaptionsTest, SkipsWhatItCannotReadWithoutFailing)
{
    // These inputs are empty, tagless, have a start that is not a number, a negative start or one
    // past the int64 range, or are cut off inside a tag. Each must parse without throwing and show
    // nothing, even far past any start.
    for (const char* bytes : { "", "not a caption file", "<SYNC Start=abc><P>x", "<SYNC Start=-5><P>x",
                               "<SYNC Start=99999999999999999999999><P>x", "<SYNC Start=5", "<SYNC Start=5><P" })
        EXPECT_EQ(SamiCaptions::parse(bytes).text_at(1000000), "") << bytes;
}

// Files shaped to make a parser read the same bytes again and again: each must parse in one pass
// (a quadratic parser takes minutes on these, far past the test's time limit).
TEST(SamiCaptionsTest, HostileShapesParseInOnePassAndKeepWhatTheyHold)
{
    auto repeat = [](const std::string& piece, size_t times) {
        std::string text;
        text.reserve(piece.size() * times);
        for (size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    std::string many_lines = "<SAMI><BODY>";
    for (int i = 0; i < 50000; ++i)
        many_lines += "<SYNC Start=" + std::to_string(i * 10) + "><P Class=KRCC>line " + std::to_string(i) + "\n";
    struct Case {
        const char* name;
        std::string file;
        size_t captions;
        size_t first_text_bytes;
    };
    // Expected results: 4 MiB of ampersands are cut to k_max_caption_bytes, and the run of '<'
    // leaves only "x". Unended "<p" openings give one empty caption. 200,000 syncs without a
    // paragraph give a single caption "end" of 3 bytes. The "<sync" openings inside the open tag
    // belong to that tag, so they also give one caption.
    const Case cases[] = {
        { "50,000 lines without a closing body", many_lines, 50000, 6 },
        { "one paragraph of ampersands", "<SYNC Start=0><P>" + repeat("&", 4 << 20), 1,
          SamiCaptions::k_max_caption_bytes },
        { "one paragraph of unclosed tags", "<SYNC Start=0><P>x" + repeat("<", 1 << 20), 1, 1 },
        { "paragraph openings without ends", "<SYNC Start=0>" + repeat("<p", 1 << 20) + ">", 1, 0 },
        { "syncs without paragraphs", repeat("<SYNC Start=5>", 200000) + "<P>end", 1, 3 },
        { "sync openings inside one tag", "<SYNC Start=7 " + repeat("<sync", 200000) + "><P>end", 1, 3 },
    };
    for (const Case& c : cases) {
        SamiCaptions captions = SamiCaptions::parse(c.file);
        ASSERT_EQ(captions.captions().size(), c.captions) << c.name;
        if (c.captions > 0) {
            EXPECT_EQ(captions.captions().front().text.size(), c.first_text_bytes) << c.name;
        }
    }
}

TEST(SamiCaptionsTest, ALongCaptionIsCutAtACharacterAndMarked)
{
    std::string korean;
    // Each "가" is three UTF-8 bytes, so the text is three times the limit.
    for (size_t i = 0; i < SamiCaptions::k_max_caption_bytes; ++i)
        korean += "가";
    SamiCaptions captions = SamiCaptions::parse("<SYNC Start=0><P>" + korean + "<SYNC Start=10><P>short");
    const std::string& cut = captions.captions().at(0).text;
    EXPECT_LE(cut.size(), SamiCaptions::k_max_caption_bytes);
    // The kept text plus the three bytes of "…" stays at or below the limit and lies within five
    // bytes of it.
    EXPECT_GT(cut.size(), SamiCaptions::k_max_caption_bytes - 6);
    EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
    // A UTF-16 round trip would change the bytes if the cut had split a character.
    EXPECT_EQ(base::utf16_to_utf8(base::utf8_to_utf16(cut)), cut) << "whole characters only";
    EXPECT_EQ(captions.text_at(10), "short");
    // At 9 ms caption 0 still shows. A time before any caption gives nullopt.
    EXPECT_EQ(captions.index_at(9), 0u);
    EXPECT_EQ(captions.index_at(-1), std::nullopt);
}
}
}
