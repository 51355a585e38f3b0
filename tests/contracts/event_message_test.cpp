// One message of the event channel, as the sender writes it and the player's server reads it.

#include "contracts/event_message.h"
#include "contracts/message_splitter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tuvi::contracts;

// The sender appends one carriage return to the code and value with no separator between them, and
// passes the value's bytes through unchanged, as the raw code page 949 bytes in the second case
// show.
TEST(EventMessage, TheSenderWritesCodeValueAndOneCarriageReturn)
{
    EXPECT_EQ(encode_message("124", "2"), "1242\r");
    EXPECT_EQ(encode_message("125", "\xC0\xE7\xBB\xFD"), "125\xC0\xE7\xBB\xFD\r") << "code page 949 bytes as they come";
}

TEST(EventMessage, TheReaderTakesThreeDigitsForTheCodeAndTheRestForTheValue)
{
    struct Case {
        const char* message;
        std::optional<int32_t> code;
        const char* value;
    };
    // The reader splits after the third character: "123754321.9" gives code 123 and value
    // "754321.9", and a leading space stays in the value; fewer than four characters or a
    // non-digit code gives no message.
    const Case cases[] = {
        { "1242", 124, "2" },
        { "123754321.9", 123, "754321.9" },
        { "125 a status", 125, " a status" },
        { "124", std::nullopt, "" },    // no value
        { "12", std::nullopt, "" },
        { "x242", std::nullopt, "" },   // the code is no number
    };
    for (const Case& c : cases) {
        std::optional<PageMessage> decoded = decode_message(c.message);
        // An ASSERT ends the test here, so *c.code is never read for a case that expects no
        // message.
        ASSERT_EQ(decoded.has_value(), c.code.has_value()) << c.message;
        if (decoded) {
            EXPECT_EQ(decoded->code, *c.code) << c.message;
            EXPECT_EQ(decoded->value, c.value) << c.message;
        }
    }
}

TEST(EventMessage, WhatTheSenderWritesTheReaderReadsBack)
{
    MessageSplitter splitter;
    // Two encoded messages sent as one read must come out of the splitter as two, each decoding
    // back to its own code and value.
    const std::vector<std::string> messages = splitter.feed(encode_message("403", "1") + encode_message("122", "61500"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(decode_message(messages[0])->code, 403);
    EXPECT_EQ(decode_message(messages[1])->value, "61500");
}
