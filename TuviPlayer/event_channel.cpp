#include "TuviPlayer/event_channel.h"

#include "contracts/event_codes.h"
#include "platform/base/error.h"
#include "platform/base/format.h"

#include <algorithm>

namespace tuvi::player {

int EventChannel::open(int base_port)
{
    std::string last_reason = "no port was tried";
    for (int candidate = std::max(base_port, 1); candidate <= contracts::wire::k_last_port; ++candidate) {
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
        base_port, contracts::wire::k_last_port, last_reason.c_str()));
}

std::vector<PageMessage> EventChannel::read(net::ClientId client, std::string_view bytes)
{
    std::vector<PageMessage> messages;
    for (const std::string& message : m_splitters[client].feed(bytes)) {
        if (std::optional<PageMessage> decoded = contracts::decode_message(message))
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
