#include "contracts/message_splitter.h"

#include "contracts/event_codes.h"

namespace tuvi::contracts {

using wire::k_end_of_message;

std::vector<std::string> MessageSplitter::feed(std::string_view bytes)
{
    std::vector<std::string> messages;
    size_t end;
    while ((end = bytes.find(k_end_of_message)) != std::string_view::npos) {
        complete(bytes.substr(0, end), messages);
        bytes.remove_prefix(end + 1);
    }
    if (m_dropping)
        return messages;
    if (m_tail.size() + bytes.size() > k_longest_message) {
        m_tail.clear();
        m_dropping = true;
        return messages;
    }
    m_tail.append(bytes);
    return messages;
}

void MessageSplitter::complete(std::string_view rest_of_message, std::vector<std::string>& messages)
{
    bool keep = !m_dropping && m_tail.size() + rest_of_message.size() <= k_longest_message;
    if (keep && m_tail.size() + rest_of_message.size() > 0)
        messages.push_back(m_tail.append(rest_of_message));
    m_tail.clear();
    m_dropping = false;
}

}
