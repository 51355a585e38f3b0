#pragma once

// One message of the loopback wire (event_codes.h) as the page's sender writes it and the player
// control's event server reads it back: a three-digit code, then the value text. Pure functions on
// text; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tuvi::contracts {

// One message of the page: its code and the value text after it.
struct PageMessage {
    int32_t code { 0 };
    std::string value;
};

// The message's code and value; nothing for a message without a value or whose code is not a number.
std::optional<PageMessage> decode_message(std::string_view message);

// The bytes the sender writes for one message: code, value and the end of message, as they come
// (code page 949 texts).
std::string encode_message(std::string_view code, std::string_view value);

}
