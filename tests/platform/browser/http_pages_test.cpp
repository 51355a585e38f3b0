#include "platform/base/error.h"
#include "platform/browser/page_images.h"
#include "tests/platform/browser/browser_bench.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <thread>

using namespace tuvi;
using namespace tuvi::test;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// A one-thread HTTP server on a free loopback port that answers GET requests from a table of
// paths; "/slow" is accepted and never answered, and the server counts how many such requests had
// come when a client first gave one up. It stops when destroyed.
class PageServer {
public:
    struct Resource {
        std::string content_type;
        std::string body;
    };

    explicit PageServer(std::map<std::string, Resource> resources)
        : m_resources(std::move(resources))
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_listener, 8) != 0
            || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on loopback");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~PageServer()
    {
        m_stop = true;
        m_thread.join();
        for (int held : m_held)
            close(held);
        close(m_listener);
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    // How many "/slow" requests had come when the first was given up; -1 when none was within 3 s.
    int slow_before_first_given_up() const
    {
        for (int waited_ms = 0; m_slow_before_give_up < 0 && waited_ms < 3000; waited_ms += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_slow_before_give_up;
    }

private:
    void serve()
    {
        while (!m_stop) {
            std::vector<pollfd> waiting { { m_listener, POLLIN, 0 } };
            for (int held : m_held)
                waiting.push_back({ held, POLLIN, 0 });
            if (poll(waiting.data(), waiting.size(), 20) <= 0)
                continue;
            for (size_t i = 1; i < waiting.size(); ++i) {
                char byte = 0;
                if (waiting[i].revents != 0 && read(waiting[i].fd, &byte, 1) <= 0 && m_slow_before_give_up < 0)
                    m_slow_before_give_up = int(m_held.size());
            }
            if (waiting[0].revents == 0)
                continue;
            int client = accept(m_listener, nullptr, nullptr);
            if (client >= 0)
                answer(client);
        }
    }

    void answer(int client)
    {
        std::string request;
        char buffer[1024];
        ssize_t got = 0;
        while (request.find("\r\n\r\n") == std::string::npos && (got = read(client, buffer, sizeof(buffer))) > 0)
            request.append(buffer, static_cast<size_t>(got));
        size_t start = request.find(' ') + 1;
        std::string path = request.substr(start, request.find_first_of(" ?", start) - start);
        if (path == "/slow") {
            m_held.push_back(client);
            return;
        }
        auto found = m_resources.find(path);
        std::string response = found == m_resources.end()
            ? "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
            : "HTTP/1.1 200 OK\r\nContent-Type: " + found->second.content_type + "\r\nContent-Length: "
                + std::to_string(found->second.body.size()) + "\r\nConnection: close\r\n\r\n" + found->second.body;
        write(client, response.data(), response.size());
        close(client);
    }

    std::map<std::string, Resource> m_resources;
    int m_listener { -1 };
    int m_port { 0 };
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::vector<int> m_held;
    std::atomic<int> m_slow_before_give_up { -1 };
};

}

TEST(HttpPages, LoadsAPageAndItsScriptsOverHttpWithTheQueryKept)
{
    PageServer server({
        { "/lec/page.html",
            { "text/html; charset=euc-kr",
                base::utf8_to_ansi("<script src=\"js/app.js\"></script><script src=\"/none.js\"></script>"
                                   "<script>console.log(location.search, location.protocol, location.pathname,"
                                   " location.host == '127.0.0.1:' + location.host.split(':')[1], '강의');</script>") } },
        { "/lec/js/app.js", { "application/javascript", "console.log('app 재생중');" } },
    });
    BrowserBench bench;

    bench.browser.Navigate(base::utf8_to_utf16(server.url("/lec/page.html?InitPort=151")));

    EXPECT_THAT(bench.console, ElementsAre("app 재생중", "?InitPort=151 http: /lec/page.html true 강의"));
    EXPECT_THAT(bench.problems, ElementsAre(HasSubstr("/lec/page.html:1: The page " + server.url("/none.js"))));
}

TEST(HttpPages, AMissingPageOrOneTooSlowIsAnError)
{
    PageServer server({});
    BrowserBench bench;
    bench.browser.set_http_time_limit(std::chrono::milliseconds(200));

    try {
        bench.browser.Navigate(base::utf8_to_utf16(server.url("/missing.html")));
        ADD_FAILURE() << "a missing page must fail";
    } catch (const base::Error& error) {
        EXPECT_THAT(error.utf8(), HasSubstr("404"));
    }
    try {
        bench.browser.Navigate(base::utf8_to_utf16(server.url("/slow")));
        ADD_FAILURE() << "a page that does not come must fail";
    } catch (const base::Error& error) {
        EXPECT_THAT(error.utf8(), HasSubstr("timed out"));
    }
    EXPECT_EQ(bench.browser.Document(), nullptr);
}

// Scripts and pictures on a server that never answers cost one time limit in all: every request
// is out before the first is given up, where one after another would cost a limit each.
TEST(HttpPages, ScriptsAndPicturesOnASilentServerAreReadAtOnce)
{
    constexpr int k_loads = 5;
    {
        std::string page;
        for (int i = 0; i < k_loads; ++i)
            page += "<script src=\"/slow?script" + std::to_string(i) + "\"></script>";
        PageServer server({ { "/page.html", { "text/html", page } } });
        BrowserBench bench;
        bench.browser.set_http_time_limit(std::chrono::milliseconds(300));
        bench.browser.Navigate(base::utf8_to_utf16(server.url("/page.html")));
        EXPECT_EQ(bench.problems.size(), size_t(k_loads));
        EXPECT_EQ(server.slow_before_first_given_up(), k_loads) << "scripts";
    }
    {
        PageServer server({});
        loop::ManualClock clock;
        loop::Loop loop(clock);
        std::vector<std::string> problems;
        browser::FetchLoader loader(std::chrono::milliseconds(300));
        browser::PageImages images(browser::parse_address(server.url("/page.html")), loader,
            [&](const std::string& problem) { problems.push_back(problem); });
        for (int i = 0; i < k_loads; ++i)
            images.request("/slow?picture" + std::to_string(i));
        loader.load_wanted();
        EXPECT_TRUE(images.picture("/slow?picture0").empty());
        EXPECT_EQ(problems.size(), size_t(k_loads));
        EXPECT_EQ(server.slow_before_first_given_up(), k_loads) << "pictures";
    }
}

// While scripts load from a server that does not answer, the loop goes on: a call posted before
// the navigation runs while the load is in flight, and a navigation it asks for then is refused.
TEST(HttpPages, TheLoopRunsWhileScriptsLoadAndANavigationMeanwhileIsRefused)
{
    PageServer server({ { "/page.html",
        { "text/html", "<script src=\"/slow?script\"></script><script>console.log('after');</script>" } } });
    BrowserBench bench;
    bench.browser.set_http_time_limit(std::chrono::milliseconds(300));
    std::vector<std::string> seen;
    bench.loop.post([&] {
        seen.push_back("problems " + std::to_string(bench.problems.size()));
        try {
            bench.browser.Navigate(base::utf8_to_utf16(bench.page_path("other.html").string()));
            seen.push_back("navigated");
        } catch (const base::Error& error) {
            seen.push_back(error.utf8());
        }
    });
    bench.browser.Navigate(base::utf8_to_utf16(server.url("/page.html")));
    EXPECT_THAT(seen, ElementsAre("problems 0", HasSubstr("still loading")));
    EXPECT_THAT(bench.console, ElementsAre("after"));
    ASSERT_EQ(bench.problems.size(), 1u);
    EXPECT_THAT(bench.problems[0], HasSubstr("timed out"));
}
