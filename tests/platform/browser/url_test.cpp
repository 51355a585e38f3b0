#include "platform/base/error.h"
#include "platform/browser/url.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tuvi::browser;

namespace {

struct AddressCase {
    const char* address;
    const char* href;
    const char* pathname;
    const char* search;
};

}

TEST(Url, ParsesAddressesAsNavigateTakesThem)
{
    std::string cwd = std::filesystem::current_path().string();
    const AddressCase cases[] = {
        { "/srv/pages/player.html?InitPort=151", "file:///srv/pages/player.html?InitPort=151", "/srv/pages/player.html",
            "?InitPort=151" },
        { "/srv/a b/../page.html#top", "file:///srv/page.html#top", "/srv/page.html", "" },
        { "file:///srv/pages/player.html?x=1", "file:///srv/pages/player.html?x=1", "/srv/pages/player.html", "?x=1" },
        { "file://localhost/srv/p.html", "file:///srv/p.html", "/srv/p.html", "" },
        { "HTTP://Example.COM:8080/lec/page.html?InitPort=150", "http://example.com:8080/lec/page.html?InitPort=150",
            "/lec/page.html", "?InitPort=150" },
        { "  http://example.com  ", "http://example.com/", "/", "" },
        { "file:pages/p.html?a", "file:///pages/p.html?a", "/pages/p.html", "?a" },
        { "http://example.com?q=1", "http://example.com/?q=1", "/", "?q=1" },
        { "/srv/한글.html", "file:///srv/%ED%95%9C%EA%B8%80.html", "/srv/%ED%95%9C%EA%B8%80.html", "" },
    };
    for (const AddressCase& c : cases) {
        Url url = parse_address(c.address);
        EXPECT_EQ(url.href(), c.href) << c.address;
        EXPECT_EQ(url.path, c.pathname) << c.address;
        EXPECT_EQ(url.query, c.search) << c.address;
    }

    Url relative = parse_address("pages/player.html?InitPort=151");
    EXPECT_EQ(relative.href(), "file://" + cwd + "/pages/player.html?InitPort=151");
    EXPECT_EQ(parse_address("file:///srv/%ED%95%9C.html").file_path(), std::filesystem::path("/srv/한.html"));
    EXPECT_EQ(parse_address("file:///srv/a%20b.html?q").display_name(), "/srv/a b.html");
    EXPECT_EQ(parse_address("/srv/100%.html").file_path(), std::filesystem::path("/srv/100%.html"));
    EXPECT_EQ(parse_address("http://h/p.html?q#f").display_name(), "http://h/p.html");
}

TEST(Url, RefusesWhatCannotBeLoaded)
{
    for (const char* address : { "", "   ", "ftp://example.com/a.html", "javascript:alert(1)", "http:///path" })
        EXPECT_THROW(parse_address(address), tuvi::base::Error) << address;
}

TEST(Url, ResolvesReferencesAgainstThePage)
{
    Url page = parse_address("http://example.com/lec/01/page.html?InitPort=151#x");
    const std::pair<const char*, const char*> cases[] = {
        { "player.js", "http://example.com/lec/01/player.js" },
        { "../common/util.js?v=2", "http://example.com/lec/common/util.js?v=2" },
        { "/root.js", "http://example.com/root.js" },
        { "//cdn.example.com/lib.js", "http://cdn.example.com/lib.js" },
        { "file:///srv/local.js", "file:///srv/local.js" },
        { "?other=1", "http://example.com/lec/01/page.html?other=1" },
        { "#part", "http://example.com/lec/01/page.html?InitPort=151#part" },
        { "./a/./b/../c.js", "http://example.com/lec/01/a/c.js" },
        { "../../../../up.js", "http://example.com/up.js" },
    };
    for (const auto& [reference, href] : cases)
        EXPECT_EQ(resolve(page, reference).href(), href) << reference;
}
