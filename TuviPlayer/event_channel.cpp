#include "TuviPlayer/event_channel.h"

#include "TuviPlayer/number_text.h"

#include "common/wire_contract.h"
#include "platform/base/error.h"
#include "platform/base/format.h"

#include <algorithm>

namespace tuvi::player {

std::optional<PageMessage> decode_message(std::string_view message)
{
    using common::wire::k_code_size;
    if (message.size() <= k_code_size)
        return std::nullopt;
    std::optional<int32_t> code = parse_integer(message.substr(0, k_code_size));
    if (!code)
        return std::nullopt;
    return PageMessage { *code, std::string(message.substr(k_code_size)) };
}

int EventChannel::open(int base_port)
{
    std::string last_reason = "no port was tried";
    for (int candidate = std::max(base_port, 1); candidate <= common::wire::k_last_port; ++candidate) {
        try {
            m_server.open(candidate);
            return candidate;
        } catch (const base::Error& refused) {
            // Taken, or reserved for the system: the next port may do.
            last_reason = refused.utf8();
        }
    }
    throw base::Error(base::format("The player control found no free port for its event server on 127.0.0.1 "
                                   "from %d to %d (%s). Close programs that hold these ports, then load the "
                                   "page again.",
        base_port, common::wire::k_last_port, last_reason.c_str()));
}

std::vector<PageMessage> EventChannel::read(net::ClientId client, std::string_view bytes)
{
    std::vector<PageMessage> messages;
    for (const std::string& message : m_splitters[client].feed(bytes)) {
        if (std::optional<PageMessage> decoded = decode_message(message))
            messages.push_back(std::move(*decoded));
    }
    return messages;
}

void EventChannel::post(EventKind kind, int32_t code, std::string text)
{
    m_posted.push_back({ kind, std::to_string(code), std::move(text) });
}

std::deque<PostedEvent> EventChannel::take_posted() { return std::exchange(m_posted, {}); }

}
