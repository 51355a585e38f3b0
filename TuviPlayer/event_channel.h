#pragma once

// EventChannel: the player control's end of the loopback wire (contracts/event_codes.h). It owns
// the server the page's event sender connects to, cuts each connection's bytes into messages
// (one MessageSplitter per connection), decodes them into code and value (event_message.h), and
// keeps the queue of automation events waiting for the form's Timer1, so that they never reach the
// container from inside a call or a socket notification. The player controller wires the server's
// notifications to its handlers and acts on the messages. UI thread only, with a current loop.

#include "contracts/event_message.h"
#include "contracts/message_splitter.h"

#include "platform/net/tcp_server.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvi::player {

// What a posted event raises: MediaEvent, ScriptEvent, or BookmarkEvent for any other kind.
enum class EventKind : int32_t { MediaEventKind = 0, ScriptEventKind = 1, BookmarkEventKind = 3 };

struct PostedEvent {
    EventKind kind { EventKind::MediaEventKind };
    std::string param1; // the event code as decimal text
    std::string param2;
};

using contracts::PageMessage;

class EventChannel {
public:
    // Listens on 127.0.0.1 on the first port from `base_port` up that opens and returns it; ports
    // the system refuses (those below 1024 for a user without the privilege) are passed over like
    // taken ones. Throws tuvi::base::Error when none up to the last TCP port opens.
    int open(int base_port);

    net::TcpServer& server() { return m_server; }

    // The messages that `bytes`, arrived on `client`'s connection, complete, in order; those that
    // do not decode are left out.
    std::vector<PageMessage> read(net::ClientId client, std::string_view bytes);
    void forget(net::ClientId client) { m_splitters.erase(client); }

    void post(EventKind kind, int32_t code, std::string text);
    // The posted events, oldest first, leaving none.
    std::deque<PostedEvent> take_posted();

private:
    net::TcpServer m_server;
    std::map<net::ClientId, contracts::MessageSplitter> m_splitters; // the unfinished message of each connection
    std::deque<PostedEvent> m_posted;
};

}
