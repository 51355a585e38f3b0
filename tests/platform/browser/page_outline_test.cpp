#include "platform/base/text.h"
#include "platform/browser/html_nesting.h"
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

TEST(PageOutline, KeepsAnObjectsOnerrorScriptWithItsLine)
{
    PageOutline outline = outline_page("<object id=\"A\" classid=\"clsid:{EC2B0F71-FD86-4D0C-9E27-29F2D084A048}\"\n"
                                       "  onerror=\"missing(event)\"></object>\n<object id=\"B\"></object>");

    ASSERT_EQ(outline.items.size(), 2u);
    const auto& handled = std::get<ObjectElement>(outline.items[0]);
    ASSERT_TRUE(handled.onerror);
    EXPECT_EQ(handled.onerror->text, "missing(event)");
    EXPECT_EQ(handled.onerror->line, 2);
    EXPECT_FALSE(std::get<ObjectElement>(outline.items[1]).onerror);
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

namespace {

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

}

TEST(PageOutline, APageNestedDeeperThanTheCapIsCutWhereItGoesTooDeep)
{
    // The reproducer: 20,000 open divs and a script. Parsing it whole took the parser minutes.
    PageOutline deep = outline_page("<html><body>\n" + repeated("<div>", 20'000) + "<script>reached();</script>");
    EXPECT_TRUE(deep.items.empty());
    EXPECT_EQ(deep.nesting_cut_line, 2);
    EXPECT_EQ(deep.read_bytes, std::string("<html><body>\n").size() + k_max_element_nesting * 5) << "up to the div too deep";

    std::string within_html = "<html><body>" + repeated("<div>", int(k_max_element_nesting) - 1)
        + "<span id=\"deep\"></span><script>reached();</script>";
    PageOutline within = outline_page(within_html);
    EXPECT_EQ(within.nesting_cut_line, 0);
    EXPECT_EQ(within.read_bytes, within_html.size());
    ASSERT_EQ(within.items.size(), 1u);
    EXPECT_EQ(std::get<ScriptBlock>(within.items[0]).text, "reached();");
    ASSERT_EQ(within.elements.size(), 1u);
    EXPECT_EQ(within.elements[0].id, "deep");
}

TEST(HtmlNesting, CountsWhatTheParserNests)
{
    struct Case {
        std::string html;
        bool cut;
    };
    const size_t cap = 50;
    const Case cases[] = {
        { repeated("<div>", 50), false },
        { repeated("<div>", 51), true },
        { repeated("<DIV class='a>b'>", 51), true },
        // HTML ignores "/>" on its own elements, and an end tag of nothing open closes nothing.
        { repeated("<div/>", 51), true },
        { repeated("<div></span>", 51), true },
        { repeated("<b><div></b>", 51), true },
        // Closed, void, or closed by the next of their kind: no depth.
        { repeated("<div></div>", 500), false },
        { repeated("<p><li><td><br><img src=x>", 500), false },
        // Tags inside comments and script text are text.
        { "<!--" + repeated("<div>", 100) + "-->", false },
        { "<script>" + repeated("<div>", 100) + "</SCRIPT >" + repeated("<div>", 10), false },
        { "<textarea>" + repeated("<div>", 100), false },
        // An end tag closes everything inside its element; formatting elements closed that way
        // linger, since the parser opens them again, until their own end tag.
        { repeated("<section>" + repeated("<span>", 40) + "</section>", 100), false },
        { repeated("<div><i></div>", 51), true },
        { repeated("<div><i></div></i>", 500), false },
        { repeated("<i></i><b><u></u></b>", 500), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(nesting_cut(c.html, cap) != std::string_view::npos, c.cut) << c.html.substr(0, 60);
    EXPECT_EQ(nesting_cut("<p>" + repeated("<div>", 51), cap), 3u + 50 * 5);
}
