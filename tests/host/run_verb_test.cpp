/*
 * Runs `tuvi run` as a child process on small pages written into a temporary folder and checks its
 * exit status, standard output and standard error. The expected statuses are 0 when the run ends
 * by window.close(), by --for or by having nothing left to do, 3 when the page reported an error,
 * 4 when the page kept the run busy past the deadline and its grace, 1 when the page cannot be
 * read, and 2 for wrong arguments. The last test registers the test control into a TempRegistry so
 * the child can create it from an object tag.
 */
#include "platform/com/hresult.h"
#include "tests/host/tuvi_process.h"
#include "tests/support/temp_folder.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/platform/com/test_control_interface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tuvi::test;
using testing::HasSubstr;

namespace {

// Runs build/bin/tuvi with `arguments` (a shell command tail) and keeps what it prints.
Outcome run_tuvi(const TempFolder& folder, const std::string& arguments)
{
    // Standard error goes to stderr.txt in the test's own folder, so tests that never call
    // TempRegistry::use stay without one; the one-argument run_command would call
    // TempRegistry::use itself to find its file.
    return run_command(tuvi_command(arguments), folder / "stderr.txt");
}

}

TEST(RunVerb, PrintsThePageLinesAndDialogsAndEndsOnWindowClose)
{
    TempFolder folder;
    // The first script logs, asks two confirms, shows an alert and then calls an undefined
    // function on its sixth line. The second script closes the window after 20 ms and sets a 5000
    // ms timer that must never fire.
    std::filesystem::path page = folder.write("page.html", R"html(<meta charset="utf-8">
<script>
console.log('port', location.search, '재생중');
console.log(confirm('계속할까요?'), confirm('정말?'));
alert('첫 줄\n둘째 줄');
missing();
</script>
<script>
setTimeout(function () { console.log('closing'); window.close(); }, 20);
setTimeout(function () { console.log('too late'); }, 5000);
</script>)html");

    // The query string stays on the page's location. With --answer ok, the expected output shows
    // the first confirm answered ok (true) and the second one cancel (false). --for 30 is far
    // longer than the 20 ms close, so window.close() is what ends the run.
    Outcome run = run_tuvi(folder, "run " + page.string() + "?InitPort=151 --answer ok --for 30");

    // The run ended by window.close(), yet the status is still 3 because the page reported an
    // uncaught error.
    EXPECT_EQ(run.status, 3) << "the uncaught error on line 6";
    EXPECT_EQ(run.out,
        "port ?InitPort=151 재생중\n"
        "dialog: 웹 페이지 메시지 | 계속할까요? | ok\n"
        "dialog: 웹 페이지 메시지 | 정말? | cancel\n"
        "true false\n"
        "dialog: 웹 페이지 메시지 | 첫 줄 둘째 줄 | ok\n"
        "closing\n");
    // A page error is reported on standard error as "path:line: message", with no URL query
    // attached.
    EXPECT_EQ(run.err, page.string() + ":6: ReferenceError: identifier 'missing' undefined\n");
}

TEST(RunVerb, EndsAfterTheGivenSecondsWhenThePageStaysOpen)
{
    TempFolder folder;
    std::filesystem::path page = folder.write("page.html", "<script>console.log('open'); setInterval(function () {}, 10);</script>");

    Outcome run = run_tuvi(folder, "run file://" + page.string() + " --for=0.2");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "open\n");
    EXPECT_EQ(run.err, "tuvi run: 0.2 s passed (--for) without window.close(); the run ends.\n");
}

TEST(RunVerb, EndsAtOnceWhenThePageHasNothingLeftToDo)
{
    TempFolder folder;
    const std::pair<const char*, const char*> pages[] = {
        { "<p>static</p><script>console.log('done');</script>", "done\n" },
        { "<script>setTimeout(function () { console.log('later'); }, 30);</script>", "later\n" },
        { "<script>var t = setInterval(function () { console.log('tick'); clearInterval(t); }, 10);</script>", "tick\n" },
    };
    // Each page ends by itself: static content, a single timer, and an interval cleared after its
    // first tick. --for 600 would take ten minutes, so an empty standard error shows the run did
    // not wait for it. --screenshot must write its file every time.
    for (const auto& [html, out] : pages) {
        std::filesystem::path page = folder.write("page.html", html);
        Outcome run = run_tuvi(folder, "run " + page.string() + " --for 600 --screenshot " + (folder / "page.png").string());
        EXPECT_EQ(run.status, 0) << html;
        EXPECT_EQ(run.out, out) << html;
        EXPECT_EQ(run.err, "") << "ended by nothing left to do, not by --for: " << html;
        EXPECT_TRUE(std::filesystem::exists(folder / "page.png")) << html;
    }
}

TEST(RunVerb, ExitsWithThePageErrorStatusWhenAClassIsNotRegistered)
{
    // The temporary registry makes sure the object's CLSID is registered nowhere.
    TempRegistry::use();
    TempFolder folder;
    std::filesystem::path page = folder.write("page.html",
        "<object id=\"Gone\" classid=\"clsid:{00000000-1111-2222-3333-444444444444}\"></object>\n"
        "<script>window.close();</script>");

    Outcome run = run_tuvi(folder, "run " + page.string());

    // A class that is not registered counts as a page error (status 3), and the message tells the
    // user how to register its library.
    EXPECT_EQ(run.status, 3);
    EXPECT_THAT(run.err, HasSubstr("is not registered: register the control library that serves it with \"tuvi register"));
}

TEST(RunVerb, ExplainsItselfOnHelp)
{
    TempFolder folder;
    Outcome help = run_tuvi(folder, "run --help");
    EXPECT_EQ(help.status, 0);
    for (const char* part : { "Usage: tuvi run [OPTIONS] PAGE", "--for SECONDS", "--answer WORD", "Exit status: 0",
             "nothing left to do",
             "4 the page kept the run busy",
             "3 the page reported an error" })
        EXPECT_THAT(help.out, HasSubstr(part));
}

TEST(RunVerb, HostilePagesAreStoppedAndTheRunEndsOnTime)
{
    TempFolder folder;
    struct Case {
        std::string html;
        std::string report;
    };
    // 20,000 nested divs, far beyond the 2000-level nesting limit named in the expected report.
    std::string deep = "<html><body>";
    for (int i = 0; i < 20'000; ++i)
        deep += "<div>";
    // Each entry pairs a hostile page with the report expected after its path. A loop at the top
    // of a script is reported on its second line, and a loop in a timer callback on the line of
    // its for.
    const Case cases[] = {
        { "<script>\nwhile(true){}</script><script>console.log('next');</script>",
            ":2: the script was stopped: it ran for more than 0.1 s without returning" },
        { "<script>console.log('next');\nsetTimeout(function () {\nfor (;;) {} }, 0);</script>",
            ":3: the script was stopped: it ran for more than 0.1 s" },
        { deep + "<script>console.log('next');</script>", ":1: elements nest more than 2000 levels deep here" },
    };
    for (const Case& c : cases) {
        std::filesystem::path page = folder.write("hostile.html", c.html);
        // --script-timeout 0.1 stops the loops quickly, and --for 2 bounds the whole run.
        Outcome run = run_tuvi(folder, "run " + page.string() + " --for 2 --script-timeout 0.1");
        EXPECT_EQ(run.status, 3) << "the page reported an error";
        EXPECT_THAT(run.err, HasSubstr(page.string() + c.report));
    }
}

// --for is a deadline: what keeps the UI thread away from the loop (a script allowed to run long,
// a load from a server that never answers) is cut off a stated grace after it.
TEST(RunVerb, APageThatKeepsTheRunBusyIsCutOffAtTheDeadlineWithItsOwnStatus)
{
    TempFolder folder;
    // Accepts connections (the kernel does, into the backlog) and never answers them.
    int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string silent_url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/app.js";
    struct Case {
        const char* name;
        std::string html;
    };
    // Two ways to hold the UI thread: a busy script that the 20 s script timeout won't stop before
    // --for, and an external script requested from the silent server, which accepts the connection
    // but never answers it.
    const Case cases[] = {
        { "a script given 20 s", "<script>console.log('started');\nwhile(true){}</script>" },
        { "a script from a silent server", "<script>console.log('started');</script><script src=\"" + silent_url
                + "\"></script>" },
    };
    for (const Case& c : cases) {
        std::filesystem::path page = folder.write("busy.html", c.html);
        // The message states a grace of 2000 ms after --for 0.3, after which the run is cut off
        // with status 4.
        Outcome run = run_tuvi(folder, "run " + page.string() + " --for 0.3 --script-timeout 20");
        EXPECT_EQ(run.status, 4) << c.name;
        // Output printed before the run got stuck is kept.
        EXPECT_EQ(run.out, "started\n") << c.name;
        EXPECT_THAT(run.err, HasSubstr("tuvi run: the page kept the run busy past --for (0.3 s) and 2000 ms more"))
            << c.name;
        EXPECT_THAT(run.err, HasSubstr("the run is cut off")) << c.name;
    }
    ::close(silent);
}

TEST(RunVerb, FailsClearlyWhenThePageCannotBeLoadedOrTheArgumentsAreWrong)
{
    TempFolder folder;
    Outcome missing = run_tuvi(folder, "run " + (folder.path() / "none.html").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("tuvi run: The page " + (folder.path() / "none.html").string() + " cannot be read"));

    // Every mistake here must exit with 2, name the faulty argument and point to run --help.
    // Malformed, negative and missing --for values are rejected, and so is a zero
    // --script-timeout.
    const std::pair<const char*, const char*> mistakes[] = {
        { "run", "PAGE is required" },
        { "run a.html b.html", "not expected: b.html" },
        { "run a.html --for soon", "--for" },
        { "run a.html --for -1", "--for" },
        { "run a.html --for", "--for" },
        { "run --answer", "--answer" },
        { "run a.html --script-timeout never", "--script-timeout" },
        { "run a.html --script-timeout 0", "--script-timeout" },
    };
    for (const auto& [arguments, message] : mistakes) {
        Outcome wrong = run_tuvi(folder, arguments);
        EXPECT_EQ(wrong.status, 2) << arguments;
        EXPECT_THAT(wrong.err, HasSubstr(message)) << arguments;
        EXPECT_THAT(wrong.err, HasSubstr("tuvi run --help explains the arguments")) << arguments;
    }
}

TEST(RunVerb, RunsAPageWithARegisteredControlAndItsEvents)
{
    // The registry variable is inherited by the tuvi process.
    TempRegistry::use();
    // DllRegisterServer is called in the test process, so it writes into the temporary registry
    // that the tuvi child then inherits.
    void* library = dlopen(TUVI_TEST_CONTROL_LIBRARY, RTLD_NOW);
    ASSERT_TRUE(library) << dlerror();
    auto register_server = reinterpret_cast<tuvi::com::HRESULT (*)()>(dlsym(library, "DllRegisterServer"));
    ASSERT_EQ(register_server(), tuvi::com::S_OK);
    TempFolder folder;
    // The param sets Title before any script runs. The script for="Player" event="Asked(q, a)"
    // binds a handler to the control's Asked event. The expected output shows that Ask fires Asked
    // with the arguments it was given.
    std::filesystem::path page = folder.write("lecture.html",
        "<object id=\"Player\" classid=\"clsid:" + CLSID_TestControl.to_string()
            + "\"><param name=\"Title\" value=\"강의\"></object>\n"
              "<script for=\"Player\" event=\"Asked(q, a)\">console.log('asked', q, a);</script>\n"
              "<script>Player.Ask(Player.Title, 'ok'); window.close();</script>\n");

    Outcome run = run_tuvi(folder, "run " + page.string());

    // A clean run with a control and its events prints only the handler's line and exits with 0.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "asked 강의 ok\n");
    EXPECT_EQ(run.err, "");
}
