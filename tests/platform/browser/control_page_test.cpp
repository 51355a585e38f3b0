#include "platform/com/hresult.h"
#include "tests/platform/browser/browser_bench.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/platform/com/test_control_interface.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tuvi;
using namespace tuvi::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// The test control, registered in a registry of this process's own.
class ControlPage : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TempRegistry::use();
        void* library = dlopen(TUVI_TEST_CONTROL_LIBRARY, RTLD_NOW);
        ASSERT_TRUE(library) << dlerror();
        auto register_server = reinterpret_cast<com::HRESULT (*)()>(dlsym(library, "DllRegisterServer"));
        ASSERT_TRUE(register_server);
        ASSERT_EQ(register_server(), com::S_OK);
    }

    // A page that starts with the test control as the object "Control".
    void open(const std::string& body, const std::string& params = "")
    {
        bench.open("page.html", "<object id=\"Control\" classid=\"clsid:" + CLSID_TestControl.to_string()
                + "\" width=\"100\" height=\"20\">" + params + "</object>\n" + body);
    }

    BrowserBench bench;
};

}

TEST_F(ControlPage, ObjectParamsAreAppliedInThePropertyMapOrder)
{
    open(R"html(<script>
console.log(Control.SetterLog);
console.log(Control.Count, Control.Title, Control.Speed);
console.log(document.getElementById('Control') === Control, String(Control));
</script>)html",
        R"html(<param name="Count" value="150"><param name="title" value="첫 강의"><param name="Speed" value="1.5">)html");

    EXPECT_THAT(bench.console, ElementsAre("Title,Speed,Count", "150 첫 강의 1.5", "true [object ITestControl]"));
    EXPECT_TRUE(bench.problems.empty());
}

TEST_F(ControlPage, BothEventBindingsDeliverTheEventWithItsTexts)
{
    open(R"html(<script for="Control" event="Asked(question, answer)">
console.log('for ' + question + ' ' + answer + ' ' + typeof answer);
</script>
<script>
function listener(q, a) { console.log('attached ' + q + ' ' + a); }
console.log(Control.attachEvent('asked', listener));
Control.Ask('질문', '대답');
console.log(Control.detachEvent('Asked', listener), Control.detachEvent('Asked', listener));
Control.Ask('second', 'x');
</script>)html");

    EXPECT_THAT(bench.console,
        ElementsAre("true", "for 질문 대답 string", "attached 질문 대답", "true false", "for second x string"));
    EXPECT_TRUE(bench.problems.empty());
}

TEST_F(ControlPage, AThrowingHandlerIsReportedAndTheControlGoesOn)
{
    open(R"html(<script for="Control" event="Asked(q, a)">
  throw new Error('handler broke');
</script>
<script>
Control.Ask('q', 'kept');
console.log(Control.LastAnswer);
Control.attachEvent('Nothing', function () {});
</script>)html");

    std::string page = bench.page_path("page.html").string();
    EXPECT_THAT(bench.console, ElementsAre("kept"));
    EXPECT_THAT(bench.problems,
        ElementsAre(page + ":3: Error: handler broke",
            page + ":8: Error: ITestControlEvents has no event named Nothing."));
}

TEST_F(ControlPage, APageCatchesAnAutomationErrorAndReadsItsMessage)
{
    open(R"html(<script>
try { Control.fail(); } catch (e) { console.log(e.message, e instanceof Error); }
</script>)html");

    EXPECT_THAT(bench.console, ElementsAre("파일을 열 수 없습니다 true"));
}

TEST_F(ControlPage, ForInListsTheControlsMembersOnceEachInTheirOrder)
{
    open(R"html(<script>
var names = [];
for (var name in Control) names.push(name);
console.log(names.join(' '));
console.log(Object.keys(Control).length, Control.Count, 'Title' in Control);
</script>)html");

    EXPECT_THAT(bench.console,
        ElementsAre("Count Title Speed Version Move Fail Ask LastAnswer SetterLog", "9 0 true"));
}

TEST_F(ControlPage, KoreanTextSurvivesARoundTripThroughAProperty)
{
    open("<script>Control.Title = '강의 제목: 재생중 \\ud83d\\ude00';</script>");
    bench.exec("console.log(Control.Title, Control.Title === '강의 제목: 재생중 \\ud83d\\ude00')");

    EXPECT_THAT(bench.console, ElementsAre("강의 제목: 재생중 \U0001F600 true"));
}

TEST_F(ControlPage, MembersConvertByTheirDeclaredTypesAndFailWithReasons)
{
    open("<script>var m;</script>");
    const std::pair<const char*, const char*> cases[] = {
        { "Control.count = 3.7; Control.COUNT", "3" },
        { "Control.Count = -1.5; Control.Count", "-1" },
        { "Control.Count = '42'; Control.Count", "42" },
        { "Control.Count = true; Control.Count", "-1" },
        { "Control.Title = 12.5; Control.Title", "12.5" },
        { "Control.Move(2.9, 0.25); Control.Count + ' ' + Control.Speed", "2 0.25" },
        { "m = Control.move; m(7, 1); Control.Count", "7" },
        { "typeof Control.Move + ' ' + typeof Control.Nothing", "function undefined" },
        { "Control.Version", "1" },
        { "Control.Count = 'abc'", "ITestControl.Count: a value does not convert to the type the member takes" },
        { "Control.Move(1)", "ITestControl.Move: wrong number of arguments" },
        { "Control.Version = 5", "ITestControl.Version: the property cannot be written" },
        { "Control.Nothing = 1", "ITestControl has no property named Nothing." },
        { "Control.Move({}, 1)", "ITestControl.Move: argument 1 is a script object" },
    };
    for (const auto& [statement, expected] : cases) {
        bench.console.clear();
        bench.exec(std::string("try { console.log(String(eval(\"") + statement
            + "\"))); } catch (e) { console.log(e.message); }");
        ASSERT_EQ(bench.console.size(), 1u) << statement;
        EXPECT_THAT(bench.console[0], StartsWith(expected)) << statement;
    }
}

TEST_F(ControlPage, AFailedCallReadsAsTextAndKeepsItsCodeInNumber)
{
    open("<script>var m;</script>");
    const std::pair<const char*, const char*> cases[] = {
        { "Control.Move(1)", "ITestControl.Move: wrong number of arguments. -2147352562" },
        { "Control.Count = 'abc'", "ITestControl.Count: a value does not convert to the type the member takes. -2147352571" },
        { "Control.Fail()", "파일을 열 수 없습니다 -2147352567" },
    };
    for (const auto& [statement, expected] : cases) {
        bench.console.clear();
        bench.exec(std::string("try { ") + statement + "; } catch (e) { console.log(e.message, e.number); }");
        EXPECT_THAT(bench.console, ElementsAre(expected)) << statement;
    }
}

TEST_F(ControlPage, ActiveXObjectCreatesByProgIdAndFailsWithTheReason)
{
    bench.open("page.html", R"html(<script>
var made = new ActiveXObject('TuviTest.TestControl');
made.Title = 'made';
console.log(made.Title, made.Version);
try { new ActiveXObject('TuviTest.Missing'); } catch (e) { console.log(e.message); }
</script>)html");

    ASSERT_EQ(bench.console.size(), 2u);
    EXPECT_EQ(bench.console[0], "made 1");
    EXPECT_THAT(bench.console[1], StartsWith("The object TuviTest.Missing cannot be created: "));
}

TEST_F(ControlPage, AnObjectOfAnUnregisteredClassIsReportedAndThePageGoesOn)
{
    bench.open("page.html", R"html(<object id="Gone" classid="clsid:{00000000-1111-2222-3333-444444444444}"></object>
<object id="Bad" classid="Player.Ocx"></object>
<script for="Gone" event="Asked(q, a)">x();</script>
<script>console.log(typeof Gone, document.getElementById('Gone').tagName);</script>)html");

    std::string page = bench.page_path("page.html").string();
    EXPECT_THAT(bench.console, ElementsAre("undefined OBJECT"));
    EXPECT_THAT(bench.problems,
        ElementsAre(page + ":1: the object Gone (class {00000000-1111-2222-3333-444444444444}) cannot be created: "
                "Class {00000000-1111-2222-3333-444444444444} is not registered: register the control library "
                "that serves it with \"tuvi register LIB.so\".",
            StartsWith(page + ":2: the object Bad is skipped"),
            page + ":3: no object has the id \"Gone\" that this event script is for."));
}

// A page that plans for a control it may not get: onerror hears why, nothing is reported, and the
// element's members tell the page which control it got. A handler that fails is the page's error.
TEST_F(ControlPage, AnObjectsOnerrorHandlesItsFailureAndAFeatureTestTellsWhatThePageGot)
{
    bench.open("page.html", R"html(<object id="Gone" classid="clsid:{00000000-1111-2222-3333-444444444444}"
  onerror="console.log(event.type + ': ' + event.message)"></object>
<object id="Here" classid="clsid:)html" + CLSID_TestControl.to_string()
            + R"html(" onerror="console.log('not called')"></object>
<object id="Bad" classid="Player.Ocx" onerror="throw new Error('this page needs it')"></object>
<script>
function made(id) { return typeof document.getElementById(id).Ask == "function"; }
console.log(made('Gone'), made('Here'), typeof Gone);
</script>)html");

    std::string page = bench.page_path("page.html").string();
    EXPECT_THAT(bench.console,
        ElementsAre("error: the object Gone (class {00000000-1111-2222-3333-444444444444}) cannot be created: "
                    "Class {00000000-1111-2222-3333-444444444444} is not registered: register the control library "
                    "that serves it with \"tuvi register LIB.so\".",
            "false true undefined"));
    EXPECT_THAT(bench.problems, ElementsAre(page + ":4: Error: this page needs it"));
}

TEST_F(ControlPage, ParamsThatDoNotConvertAreReported)
{
    open("<script>console.log(Control.Title, Control.Count)</script>",
        R"html(<param name="Title" value="kept"><param name="Count" value="many">)html");

    EXPECT_THAT(bench.console, ElementsAre("kept 0"));
    EXPECT_THAT(bench.problems, ElementsAre(HasSubstr(":1: the params of the object Control cannot be loaded: ")));
}

TEST_F(ControlPage, AGlobalThePageLockedIsReportedAndTheObjectStaysAnElement)
{
    bench.open("page.html", "<script>Object.defineProperty(window, 'Control', { value: 1, writable: false });</script>\n"
                            "<object id=\"Control\" classid=\"clsid:"
            + CLSID_TestControl.to_string()
            + "\"></object>\n<script>console.log(Control, document.getElementById('Control').Version);</script>");

    EXPECT_THAT(bench.console, ElementsAre("1 1"));
    EXPECT_THAT(bench.problems, ElementsAre(HasSubstr(":2: TypeError")));
}
