// Cutting a connection's bytes into messages, whatever the transport's reads look like.

#include "contracts/message_splitter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using tuvi::contracts::MessageSplitter;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Feeds the reads in turn and gathers every message they complete.
std::vector<std::string> split(const std::vector<std::string>& reads)
{
    MessageSplitter splitter;
    std::vector<std::string> messages;
    for (const std::string& read : reads)
        for (std::string& message : splitter.feed(read))
            messages.push_back(std::move(message));
    return messages;
}

}

TEST(MessageSplitter, CarriageReturnsEndMessagesAndRunsOfThemGiveNoEmptyOnes)
{
    EXPECT_THAT(split({ "1222000\r1242\r" }), ElementsAre("1222000", "1242"));
    EXPECT_THAT(split({ "\r\r1242\r\r\r125a\r" }), ElementsAre("1242", "125a"));
    // A line feed is no separator: it stays at the start of the next message.
    EXPECT_THAT(split({ "1242\r\n1243\r" }), ElementsAre("1242", "\n1243"));
    EXPECT_THAT(split({ "" }), IsEmpty());
}

TEST(MessageSplitter, AMessageTheTransportSplitsComesOutOnceAndWhole)
{
    EXPECT_THAT(split({ "12", "42\r" }), ElementsAre("1242"));
    EXPECT_THAT(split({ "1222000\r12", "4", "2\r1253\r" }), ElementsAre("1222000", "1242", "1253"));
    EXPECT_THAT(split({ "1242", "" }), IsEmpty());
}

TEST(MessageSplitter, AMessageLongerThan1023BytesIsDroppedWholeHoweverItArrives)
{
    std::string longest = "125" + std::string(1020, 'x');
    std::string too_long = longest + "x";
    EXPECT_THAT(split({ longest + "\r" }), ElementsAre(longest));
    EXPECT_THAT(split({ longest.substr(0, 500), longest.substr(500) + "\r" }), ElementsAre(longest));
    EXPECT_THAT(split({ too_long + "\r1242\r" }), ElementsAre("1242"));
    EXPECT_THAT(split({ too_long, "still the same message\r1242\r" }), ElementsAre("1242"));
    EXPECT_THAT(split({ too_long.substr(0, 600), too_long.substr(600), "more", "\r", "1243\r" }),
        ElementsAre("1243"));
}
