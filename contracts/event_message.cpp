#include "contracts/event_message.h"

#include "contracts/event_codes.h"
#include "contracts/number_text.h"

namespace tuvi::contracts {

using wire::k_code_size;

std::optional<PageMessage> decode_message(std::string_view message)
{
    if (message.size() <= k_code_size)
        return std::nullopt;
    std::optional<int32_t> code = parse_integer(message.substr(0, k_code_size));
    if (!code)
        return std::nullopt;
    return PageMessage { *code, std::string(message.substr(k_code_size)) };
}

std::string encode_message(std::string_view code, std::string_view value)
{
    std::string message;
    message.reserve(code.size() + value.size() + 1);
    message.append(code).append(value).push_back(wire::k_end_of_message);
    return message;
}

}
