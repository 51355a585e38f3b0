#include "TuviMediaPlayer/sami_captions.h"

#include "platform/base/text.h"

#include <gtest/gtest.h>

namespace tuvi::mediaplayer {
namespace {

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
    ASSERT_EQ(captions.captions().size(), 3u);
    struct Case {
        int64_t ms;
        const char* text;
    };
    for (Case c : { Case { 0, "" }, Case { 999, "" }, Case { 1000, "안녕하세요\n강의를 시작합니다" },
                    Case { 3999, "안녕하세요\n강의를 시작합니다" }, Case { 4000, "" },
                    Case { 6500, "A & B <tags> spread over lines" }, Case { 999999, "A & B <tags> spread over lines" } })
        EXPECT_EQ(captions.text_at(c.ms), c.text) << c.ms;
}

TEST(SamiCaptionsTest, ReadsCodePage949Files)
{
    std::string ansi = base::utf8_to_ansi("<SAMI><BODY><SYNC Start=0><P>자막</BODY></SAMI>");
    EXPECT_EQ(SamiCaptions::parse(ansi).text_at(10), "자막");
}

TEST(SamiCaptionsTest, SkipsWhatItCannotReadWithoutFailing)
{
    for (const char* bytes : { "", "not a caption file", "<SYNC Start=abc><P>x", "<SYNC Start=-5><P>x",
                               "<SYNC Start=99999999999999999999999><P>x", "<SYNC Start=5", "<SYNC Start=5><P" })
        EXPECT_EQ(SamiCaptions::parse(bytes).text_at(1000000), "") << bytes;
}

}
}
