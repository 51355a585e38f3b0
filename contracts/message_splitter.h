#pragma once

// Cuts the byte stream of one event-sender connection into messages. A message ends at a carriage
// return; a read that stops inside a message leaves its start here until the next read completes
// it, so a message the transport splits is still handled once and whole. The event server keeps
// one per connection and feeds it on the UI thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tuvi::contracts {

class MessageSplitter {
public:
    // The longest message kept. A longer one is dropped whole, however the transport cut it: the
    // sender never writes one, so it is noise, and its rest must not pass for a message of its own.
    static constexpr size_t k_longest_message = 1023;

    // Takes the next bytes of the stream and returns the messages they complete, in order, without
    // their carriage returns. Runs of carriage returns give no empty messages.
    std::vector<std::string> feed(std::string_view bytes);

private:
    void complete(std::string_view rest_of_message, std::vector<std::string>& messages);

    std::string m_tail;         // the start of a message still waiting for its carriage return
    bool m_dropping { false };  // the message being received is too long; its rest goes too
};

}
