#include "platform/base/error.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/platform/browser/browser_bench.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tuvi;
using namespace tuvi::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

TEST(WebBrowser, RunsScriptsInDocumentOrderThenOnload)
{
    BrowserBench bench;
    bench.folder.write("lib/helper.js", "console.log('src ' + typeof early);\nfunction helper() { return 'helper'; }\n");
    bench.open("page.html", R"html(<html><head>
<script>var early = 1; console.log('head');</script>
<script src="lib/helper.js"></script>
</head><body onload="console.log('onload ' + helper())">
<script>console.log('body');
window.onload = function () { console.log('replaced'); };</script>
<p>text</p>
<script>console.log('last');</script>
</body></html>)html");

    EXPECT_THAT(bench.console, ElementsAre("head", "src number", "body", "last", "replaced"));
    EXPECT_TRUE(bench.problems.empty());
}

TEST(WebBrowser, BodyOnloadRunsWhenNoLaterScriptReplacesIt)
{
    BrowserBench bench;
    bench.open("page.html", R"html(<script>window.onload = function () { console.log('head'); };</script>
<body onload="console.log('body', typeof event)"></body>)html");

    EXPECT_THAT(bench.console, ElementsAre("body undefined"));
}

TEST(WebBrowser, TimersRunOnTheLoopClock)
{
    BrowserBench bench;
    bench.open("page.html", R"html(<script>
var ticks = 0;
var every = setInterval(function () { ++ticks; console.log('tick ' + ticks); if (ticks == 3) clearInterval(every); }, 100);
setTimeout(function (a, b) { console.log('once ' + a + b); }, 250, 'x', 'y');
var dropped = setTimeout(function () { console.log('never'); }, 50);
clearTimeout(dropped);
setTimeout("console.log('text at 300')", 300);
setTimeout(function () { console.log('zero'); }, 0);
</script>)html");
    EXPECT_TRUE(bench.console.empty()) << "timers wait for the loop";

    bench.clock.advance(1);
    EXPECT_THAT(bench.console, ElementsAre("zero"));
    bench.clock.advance(1000);
    EXPECT_THAT(bench.console,
        ElementsAre("zero", "tick 1", "tick 2", "once xy", "tick 3", "text at 300"));
}

TEST(WebBrowser, LocationShowsTheAddressPartsWithTheQueryKept)
{
    BrowserBench bench;
    bench.open("player page.html", R"html(<script>
console.log(location.search);
console.log(location.protocol);
console.log(location.pathname);
console.log(location.href == document.location.href, String(location) == location.href);
console.log(document.parentWindow === window, window.document === document);
</script>)html",
        "?InitPort=151");

    std::string folder = bench.folder.path().string();
    EXPECT_THAT(bench.console,
        ElementsAre("?InitPort=151", "file:", folder + "/player%20page.html", "true true", "true true"));
    EXPECT_EQ(bench.browser.Document()->url(), "file://" + folder + "/player%20page.html?InitPort=151");
}

TEST(WebBrowser, BeforeNavigateComesFirstWithTheFullUrl)
{
    BrowserBench bench;
    bench.folder.write("page.html", "<script>console.log('loaded')</script>");
    std::vector<std::string> seen;
    bench.browser.on_before_navigate2 = [&](const std::u16string& url) {
        seen.push_back(base::utf16_to_utf8(url));
        seen.push_back(bench.browser.Document() ? "document" : "no document");
        seen.push_back(bench.console.empty() ? "nothing ran" : "ran");
    };

    bench.browser.Navigate(base::utf8_to_utf16(bench.page_path("page.html").string() + "?a=1"));

    std::string url = "file://" + bench.page_path("page.html").string() + "?a=1";
    EXPECT_THAT(seen, ElementsAre(url, "no document", "nothing ran"));
    EXPECT_THAT(bench.console, ElementsAre("loaded"));
}

TEST(WebBrowser, ExecScriptRunsInTheGlobalScopeAndReportsFailure)
{
    BrowserBench bench;
    bench.open("page.html", "<script>var speed = 0; function setSpeed(n) { speed = n; }</script>");
    auto& window = bench.browser.Document()->parentWindow();

    window.execScript(u"setSpeed(3);\r\nvar added = speed * 2;", u"JavaScript");
    bench.exec("console.log(speed, added)");
    EXPECT_THAT(bench.console, ElementsAre("3 6"));

    EXPECT_THROW(window.execScript(u"setSpeed(;", u"JavaScript"), base::Error);
    EXPECT_THROW(window.execScript(u"Kinoplay.Stop();", u"javascript"), base::Error);
    try {
        window.execScript(u"MsgBox \"hi\"", u"VBScript");
        ADD_FAILURE() << "another language must fail";
    } catch (const base::Error& error) {
        EXPECT_THAT(error.utf8(), HasSubstr("VBScript"));
    }
    ASSERT_EQ(bench.problems.size(), 2u) << "script errors are reported too";
    EXPECT_THAT(bench.problems[1], HasSubstr("(execScript):1: ReferenceError"));
    bench.exec("console.log(speed)");
    EXPECT_EQ(bench.console.back(), "3");
}

TEST(WebBrowser, UncaughtErrorsAreReportedAtTheirLineInThePageFile)
{
    BrowserBench bench;
    bench.folder.write("broken.js", "// first\nundefinedFunction();\n");
    bench.open("page.html", R"html(<html>
<head>
<script>
var a = 1;
missing.call();
</script>
<script src="broken.js"></script>
<script>console.log('goes on');
setTimeout(function () {
  throw new Error('late');
}, 10);
throw 'plain';
</script>
</head></html>)html");
    bench.clock.advance(10);

    std::string page = bench.page_path("page.html").string();
    EXPECT_THAT(bench.problems,
        ElementsAre(StartsWith(page + ":5: ReferenceError"), StartsWith(bench.page_path("broken.js").string() + ":2: "),
            page + ":8: plain", page + ":10: Error: late"));
    EXPECT_THAT(bench.console, ElementsAre("goes on"));
}

TEST(WebBrowser, APageThatCannotBeLoadedIsAnErrorAndTheOldDocumentStays)
{
    BrowserBench bench;
    bench.open("page.html", "<script>var here = 'old';</script>");
    browser::HtmlDocument* before = bench.browser.Document();

    try {
        bench.browser.Navigate(base::utf8_to_utf16(bench.page_path("missing.html").string()));
        ADD_FAILURE() << "a missing page must fail";
    } catch (const base::Error& error) {
        EXPECT_THAT(error.utf8(), HasSubstr("missing.html cannot be read"));
    }
    EXPECT_THROW(bench.browser.Navigate(u"ftp://example.com/page.html"), base::Error);
    EXPECT_THROW(bench.browser.Navigate(u""), base::Error);

    EXPECT_EQ(bench.browser.Document(), before);
    bench.exec("console.log(here)");
    EXPECT_THAT(bench.console, ElementsAre("old"));
}

TEST(WebBrowser, AlertAndConfirmGoThroughTheDialogService)
{
    ui::ScriptedDialogs dialogs;
    ui::set_dialog_service(&dialogs);
    dialogs.add_answer(ui::Answer::ok);
    dialogs.add_answer(ui::Answer::ok);
    dialogs.add_answer(ui::Answer::cancel);
    BrowserBench bench;
    bench.open("page.html", R"html(<script>
alert('안녕하세요');
console.log(confirm('계속할까요?'), confirm('정말?'));
</script>)html");
    ui::set_dialog_service(nullptr);

    ASSERT_EQ(dialogs.records().size(), 3u);
    EXPECT_EQ(base::ansi_to_utf8(dialogs.records()[0].text), "안녕하세요");
    EXPECT_EQ(dialogs.records()[0].icon, ui::MessageIcon::information);
    EXPECT_EQ(dialogs.records()[0].buttons, ui::MessageButtons::ok);
    EXPECT_EQ(dialogs.records()[1].icon, ui::MessageIcon::question);
    EXPECT_EQ(dialogs.records()[1].buttons, ui::MessageButtons::ok_cancel);
    EXPECT_THAT(bench.console, ElementsAre("true false"));
}

TEST(WebBrowser, WindowCloseStopsTheTimersAndTellsTheHost)
{
    BrowserBench bench;
    bench.open("page.html", R"html(<script>
setInterval(function () { console.log('tick'); }, 100);
setTimeout(function () { window.close(); console.log('closing'); }, 250);
</script>)html");

    bench.clock.advance(1000);
    EXPECT_THAT(bench.console, ElementsAre("tick", "tick", "closing"));
    EXPECT_EQ(bench.closes, 1);
    EXPECT_TRUE(bench.browser.Document()->parentWindow().closed());
    bench.exec("console.log(setTimeout(function () {}, 10))");
    EXPECT_EQ(bench.console.back(), "0") << "a closed window starts no timers";
}

TEST(WebBrowser, ConsoleLogJoinsItsArgumentsAndKeepsKoreanText)
{
    BrowserBench bench;
    bench.open("page.html", R"html(<meta charset="utf-8"><script>
console.log('재생중', 2, true, null, undefined, { toString: function () { throw new Error('no'); } });
console.log();
console.log('\ud83d\ude00'.length);
</script>)html");

    EXPECT_THAT(bench.console, ElementsAre("재생중 2 true null undefined Error: no", "", "2"));
}

TEST(WebBrowser, PagesDeclaringTheKoreanCodePageAreConverted)
{
    BrowserBench bench;
    std::string euc_kr = base::utf8_to_ansi("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">"
                                            "<script>console.log('정지');</script>");
    bench.open("page.html", euc_kr);

    EXPECT_THAT(bench.console, ElementsAre("정지"));
}

TEST(WebBrowser, GetElementByIdGivesPlainElementsAndNullForUnknownIds)
{
    BrowserBench bench;
    bench.open("page.html", R"html(<div id="Panel" class="bar" data-x="7">x</div><script>
var panel = document.getElementById('Panel');
console.log(panel.id, panel.tagName, panel.getAttribute('DATA-X'), panel.getAttribute('none'));
console.log(panel === document.getElementById('Panel'), document.getElementById('nothing'));
</script>)html");

    EXPECT_THAT(bench.console, ElementsAre("Panel DIV 7 null", "true null"));
}

TEST(WebBrowser, OtherScriptLanguagesAreSkippedWithAReport)
{
    BrowserBench bench;
    bench.open("page.html", R"html(<script language="VBScript">MsgBox "hi"</script>
<script type="text/javascript">console.log('js')</script>)html");

    EXPECT_THAT(bench.console, ElementsAre("js"));
    EXPECT_THAT(bench.problems, ElementsAre(HasSubstr(":1: a script in \"VBScript\" is skipped")));
}

TEST(WebBrowser, APageCannotReplaceItselfFromItsOwnScript)
{
    BrowserBench bench;
    bench.folder.write("next.html", "<script>console.log('next')</script>");
    bench.open("page.html", "<script>var x = 1;</script>");
    bench.browser.on_console_message = [&](const std::string&) {
        bench.browser.Navigate(base::utf8_to_utf16(bench.page_path("next.html").string()));
    };

    EXPECT_THROW(bench.exec("console.log('go')"), base::Error);

    EXPECT_THAT(bench.problems, ElementsAre(HasSubstr("(execScript):1: Error: A page cannot replace itself")));
}
