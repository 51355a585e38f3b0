#include "platform/base/text.h"
#include "platform/browser/page_charset.h"
#include "platform/browser/page_outline.h"

#include <gtest/gtest.h>

using namespace tuvi::browser;

TEST(PageOutline, ListsScriptsObjectsAndOnloadInDocumentOrder)
{
    PageOutline outline = outline_page(R"html(<html>
<head><script src="a.js"></script>
<script language="VBScript">x</script></head>
<body onload="start()">
<object id="Player" classid="clsid:{EC2B0F71-FD86-4D0C-9E27-29F2D084A048}" width="320" height="240">
  <param name="Title" value="강의">
  <param name="Count" value="150">
</object>
<script for="Player" event="Asked(q, a)">
  log(q);
</script>
<script>
go();</script>
</body></html>)html");

    ASSERT_EQ(outline.items.size(), 6u);
    const auto& first = std::get<ScriptBlock>(outline.items[0]);
    EXPECT_EQ(first.src, "a.js");
    EXPECT_EQ(first.line, 2);
    EXPECT_EQ(std::get<ScriptBlock>(outline.items[1]).language, "VBScript");
    EXPECT_EQ(std::get<BodyOnload>(outline.items[2]).text, "start()");
    EXPECT_EQ(std::get<BodyOnload>(outline.items[2]).line, 4);

    const auto& object = std::get<ObjectElement>(outline.items[3]);
    EXPECT_EQ(object.id, "Player");
    EXPECT_EQ(object.class_id, "clsid:{EC2B0F71-FD86-4D0C-9E27-29F2D084A048}");
    EXPECT_EQ(object.line, 5);
    ASSERT_EQ(object.params.size(), 2u);
    EXPECT_EQ(object.params[0].name, "Title");
    EXPECT_EQ(object.params[0].value, "강의");
    EXPECT_EQ(object.params[1].value, "150");

    const auto& handler = std::get<ScriptBlock>(outline.items[4]);
    EXPECT_EQ(handler.for_id, "Player");
    EXPECT_EQ(handler.event, "Asked(q, a)");
    EXPECT_EQ(handler.line, 9) << "where the handler's text begins";
    const auto& last = std::get<ScriptBlock>(outline.items[5]);
    EXPECT_EQ(last.text, "\ngo();");
    EXPECT_EQ(last.line, 12);

    ASSERT_EQ(outline.elements.size(), 1u);
    EXPECT_EQ(outline.elements[0].tag, "object");
}

TEST(PageOutline, KnowsWhichLanguagesAreJavaScript)
{
    for (const char* name : { "", "JavaScript", "javascript1.2", "JScript", "text/javascript", "application/javascript" })
        EXPECT_TRUE(is_javascript(name)) << name;
    for (const char* name : { "VBScript", "text/vbscript", "module", "text/template" })
        EXPECT_FALSE(is_javascript(name)) << name;
}

TEST(PageCharset, ConvertsTheKoreanCodePageWhenDeclared)
{
    std::string korean = tuvi::base::utf8_to_ansi("재생중");
    EXPECT_EQ(page_text_utf8("<meta charset=\"euc-kr\">" + korean, ""), "<meta charset=\"euc-kr\">재생중");
    EXPECT_EQ(page_text_utf8(korean, "text/html; charset=KS_C_5601-1987"), "재생중");
    EXPECT_EQ(page_text_utf8("\xEF\xBB\xBF<p>재생중</p>", ""), "<p>재생중</p>");
    EXPECT_EQ(page_text_utf8("<meta charset='utf-8'>재생중", "text/html"), "<meta charset='utf-8'>재생중");
}
