// Feeds the event server's byte stream reader with arbitrary bytes cut at arbitrary places, and
// parses every message it yields the way the event channel does: code, then an integer or a real.

#include "contracts/event_message.h"
#include "contracts/message_splitter.h"
#include "contracts/number_text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how the transport cuts the rest into reads.
    size_t cut = 1 + data[0] % 64;
    std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    tuvi::contracts::MessageSplitter splitter;
    for (size_t at = 0; at < stream.size(); at += cut) {
        for (const auto& message : splitter.feed(stream.substr(at, cut))) {
            if (message.size() > tuvi::contracts::MessageSplitter::k_longest_message)
                __builtin_trap();
            std::optional<tuvi::contracts::PageMessage> decoded = tuvi::contracts::decode_message(message);
            std::string_view value = decoded ? std::string_view(decoded->value) : std::string_view();
            tuvi::contracts::parse_integer(value);
            if (auto real = tuvi::contracts::parse_real(value))
                tuvi::contracts::truncate_to_int32(*real);
        }
    }
    return 0;
}
