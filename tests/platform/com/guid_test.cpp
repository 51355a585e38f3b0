#include "platform/com/guid.h"

#include <gtest/gtest.h>
#include <unordered_set>

using tuvi::com::Guid;
using tuvi::com::guid;

namespace {

constexpr Guid k_notify_sink = guid("{9bfbbc02-eff1-101a-84ed-00aa00686f6f}");
static_assert(k_notify_sink.data1 == 0x9BFBBC02 && k_notify_sink.data2 == 0xEFF1 && k_notify_sink.data3 == 0x101A);
static_assert(k_notify_sink.data4[0] == 0x84 && k_notify_sink.data4[7] == 0x6F);

}

TEST(Guid, ParsesEitherCaseAndFormatsUpperCase)
{
    const char* texts[] = {
        "{9BFBBC02-EFF1-101A-84ED-00AA00686F6F}",
        "{9bfbbc02-eff1-101a-84ed-00aa00686f6f}",
        "{9bFbBc02-EfF1-101a-84eD-00Aa00686F6f}",
    };
    for (const char* text : texts) {
        std::optional<Guid> parsed = Guid::parse(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(*parsed, k_notify_sink) << text;
        EXPECT_EQ(parsed->to_string(), "{9BFBBC02-EFF1-101A-84ED-00AA00686F6F}");
    }
    EXPECT_EQ(k_notify_sink.to_u16string(), u"{9BFBBC02-EFF1-101A-84ED-00AA00686F6F}");
    EXPECT_EQ(Guid::parse(u"{9bfbbc02-eff1-101a-84ed-00aa00686f6f}"), k_notify_sink);
    EXPECT_EQ(Guid {}.to_string(), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_TRUE(Guid {}.is_null());
    EXPECT_FALSE(k_notify_sink.is_null());
}

TEST(Guid, RefusesAnythingButOneBracedGuid)
{
    const char* texts[] = {
        "",
        "9BFBBC02-EFF1-101A-84ED-00AA00686F6F", // braces are required
        "{9BFBBC02-EFF1-101A-84ED-00AA00686F6F", // one brace missing
        " {9BFBBC02-EFF1-101A-84ED-00AA00686F6F}", // no spaces around it
        "{9BFBBC02-EFF1-101A-84ED-00AA00686F6F}x",
        "{9BFBBC0G-EFF1-101A-84ED-00AA00686F6F}", // not a hex digit
        "{9BFBBC02EEFF1-101A-84ED-00AA00686F6F}", // a dash out of place
        "{9BFBBC02-EFF1-101A-84ED00-AA00686F6F}",
        "{9BFBBC02-EFF1-101A-84ED-00AA00686F6}",   // one digit short
        "{+BFBBC02-EFF1-101A-84ED-00AA00686F6F}",
    };
    for (const char* text : texts)
        EXPECT_FALSE(Guid::parse(text)) << text;
    EXPECT_FALSE(Guid::parse(u"{9BFBBC02-EFF1-101A-84ED-00AA00686F6\uFF26}")); // a full-width F
}

TEST(Guid, ComparesOrdersAndHashes)
{
    Guid a = guid("{00000000-0000-0000-C000-000000000046}");
    Guid b = guid("{00020400-0000-0000-C000-000000000046}");
    Guid c = guid("{00020400-0000-0000-C000-000000000047}");
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_NE(b, c);
    std::unordered_set<Guid> set { a, b, c, b };
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.contains(c));
}
