// Streaming media names: the marker, the parts, the port and the limits.

#include "TuviPlayer/kpl_name.h"

#include "platform/base/error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using namespace tuvi;
using namespace tuvi::player;
using testing::HasSubstr;

// Only a name that starts with "kpl" or "KPL" counts as streaming, and the bare marker already
// does. Mixed case, or anything shorter, does not.
TEST(KplName, OnlyAllLowerOrAllUpperMarksAStreamingName)
{
    const std::pair<const char*, bool> cases[] = {
        { "kpl://10.0.0.5/4711:8000", true },
        { "KPL://10.0.0.5/4711:8000", true },
        { "Kpl://10.0.0.5/4711:8000", false },
        { "kPL://10.0.0.5/4711:8000", false },
        { "kpl", true },
        { "kp", false },
        { "", false },
        { "http://media.example/kpl", false },
    };
    for (auto [name, streaming] : cases)
        EXPECT_EQ(is_kpl_name(name), streaming) << name;
}

TEST(KplName, TheFirstPartEndsAtSlashOrColonTheOthersAtColon)
{
    struct Case {
        const char* name;
        const char* server;
        const char* media;
        int32_t port;
        int32_t item;
    };
    // media_item is the media part read as a number and truncated, so "12.7" gives 12 and "-3"
    // gives -3. A part that is not a number, such as "lec/a01.kpl", gives 0.
    const Case cases[] = {
        { "kpl://10.0.0.5/4711:8000", "10.0.0.5", "4711", 8000, 4711 },
        { "KPL://10.0.0.5/lec/a01.kpl:8000", "10.0.0.5", "lec/a01.kpl", 8000, 0 },
        { "kpl://media.example/12.7:80", "media.example", "12.7", 80, 12 },
        { "kpl://media.example/-3:80", "media.example", "-3", 80, -3 },
        { "kpl://media.example/0:80", "media.example", "0", 80, 0 },
        // A colon may end the first part too; what follows the port is not read.
        { "kpl://host:4711:8000:extra", "host", "4711", 8000, 4711 },
        // The three characters after the marker are skipped whatever they are.
        { "kplXYZhost/9:1", "host", "9", 1, 9 },
    };
    for (const Case& c : cases) {
        KplName name = parse_kpl_name(c.name);
        EXPECT_EQ(name.server_ip, c.server) << c.name;
        EXPECT_EQ(name.media, c.media) << c.name;
        EXPECT_EQ(name.server_port, c.port) << c.name;
        EXPECT_EQ(name.media_item, c.item) << c.name;
    }
}

TEST(KplName, RefusesAPortThatIsNoWholeNumberAndNamesPastTheLimits)
{
    // The limit counts the characters after the marker. "://host/" is 8 and ":8000" is 5, so 1010
    // letters make exactly 1023, the longest name accepted.
    std::string longest = "kpl://host/" + std::string(1023 - 3 - 5 - 5, 'a') + ":8000";
    ASSERT_EQ(longest.size() - 3, 1023u);
    EXPECT_EQ(parse_kpl_name(longest).server_port, 8000);
    // Nine colons make ten parts, which is still accepted; the item comes from the part "1".
    EXPECT_EQ(parse_kpl_name("kpl://h/1:2:3:4:5:6:7:8:9").media_item, 1); // ten parts

    struct Case {
        std::string name;
        const char* reason;
    };
    // A missing, empty or non-numeric port all give the same reason. One letter more than the
    // longest name above, or a tenth colon, breaks a limit.
    const Case cases[] = {
        { "kpl://10.0.0.5/4711:80a0", "port as a whole number" },
        { "kpl://10.0.0.9/lec/b.kpl:80x", "port as a whole number" },
        { "kpl://10.0.0.5/4711", "port as a whole number" },
        { "kpl://10.0.0.5/4711:", "port as a whole number" },
        { "kpl", "port as a whole number" },
        { "kpl://h/99999999999:8000", "too large" },
        { "kpl://host/" + std::string(1023 - 3 - 5 - 5 + 1, 'a') + ":8000", "at most 1023" },
        { "KPL://10.0.0.9/" + std::string(1100, 'a') + ":80", "at most 1023" },
        { "kpl://h/1:2:3:4:5:6:7:8:9:10", "at most 10" },
    };
    for (const Case& c : cases) {
        // Each name must throw a base::Error whose text holds the case's reason.
        try {
            parse_kpl_name(c.name);
            ADD_FAILURE() << "accepted " << c.name;
        } catch (const base::Error& error) {
            EXPECT_THAT(error.utf8(), HasSubstr(c.reason)) << c.name;
        }
    }
}
