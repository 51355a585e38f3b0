// The event channel: the loopback server the page's event sender connects to, the messages it
// reads there, and the queue of automation events that Timer1 raises outside every other call.

#include "TuviPlayer/TuviPlayer.h"

#include "TuviPlayer/number_text.h"

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/ui/handler.h"

#include <optional>

namespace tuvi::player {

namespace {

constexpr int k_highest_port = 65535;
constexpr size_t k_code_size = 3;
constexpr int32_t k_full_screen_code = 10; // MediaEvent's code for a full-screen report

enum MessageCode : int32_t {
    PositionMessage = 122,   // the current position, milliseconds
    DurationMessage = 123,   // the media length, milliseconds, maybe with a fraction
    PlayStateMessage = 124,  // a play state
    StatusMessage = 125,     // a text for the status caption
    FullScreenMessage = 206, // the full-screen state
};

}

int TTuviPlayerLibrary::OpenEventServer(int port)
{
    std::string last_reason = "no port was tried";
    for (int candidate = std::max(port, 1); candidate <= k_highest_port; ++candidate) {
        try {
            ServerSocket.open(candidate);
            return candidate;
        } catch (const base::Error& refused) {
            // Taken, or reserved for the system: the next port may do.
            last_reason = refused.message();
        }
    }
    throw base::Error(base::format("The player control found no free port for its event server on 127.0.0.1 "
                                   "from %d to %d (%s). Close programs that hold these ports, then load the "
                                   "page again.",
        port, k_highest_port, last_reason.c_str()));
}

void TTuviPlayerLibrary::ServerSocketClientConnect(net::ClientId)
{
    m_page_connected = true;
    SendInitScript();
}

void TTuviPlayerLibrary::ServerSocketClientRead(net::ClientId client, const std::string& bytes)
{
    for (const std::string& message : m_connections[client].feed(bytes))
        HandleMessage(message);
}

void TTuviPlayerLibrary::HandleMessage(const std::string& message)
{
    // A message that does not convert is noise on the wire; it is skipped and the next one read.
    if (message.size() <= k_code_size)
        return;
    std::optional<int32_t> code = parse_integer(std::string_view(message).substr(0, k_code_size));
    std::string value = message.substr(k_code_size);
    if (!code)
        return;
    switch (*code) {
    case PositionMessage:
        if (std::optional<int32_t> position = parse_integer(value); position && !m_dragging)
            ShowPosition(*position);
        break;
    case DurationMessage:
        if (std::optional<double> duration = parse_real(value))
            if (std::optional<int32_t> whole = truncate_to_int32(*duration))
                SetDurationValue(*whole);
        break;
    case PlayStateMessage:
        if (std::optional<int32_t> state = parse_integer(value))
            SetPlayStateValue(*state);
        break;
    case StatusMessage:
        StatusCaption.set_caption(value);
        break;
    case FullScreenMessage:
        if (std::optional<int32_t> full_screen = parse_integer(value)) {
            m_enable_full_screen = *full_screen;
            PostEvent(MediaEventKind, k_full_screen_code, std::to_string(m_enable_full_screen));
        }
        break;
    default:
        break;
    }
}

void TTuviPlayerLibrary::PostEvent(int32_t kind, int32_t code, std::string text)
{
    m_posted_events.push_back({ kind, std::to_string(code), std::move(text) });
    Timer1.set_enabled(true);
}

void TTuviPlayerLibrary::Timer1Timer()
{
    Timer1.set_enabled(false);
    std::deque<PostedEvent> events;
    events.swap(m_posted_events);
    std::weak_ptr<void> alive = liveness();
    for (const PostedEvent& event : events) {
        RaiseEvent(event);
        // A sink may release the control while it handles an event.
        if (alive.expired())
            return;
    }
}

void TTuviPlayerLibrary::RaiseEvent(const PostedEvent& event)
{
    if (event.kind == MediaEventKind) {
        std::weak_ptr<void> alive = liveness();
        ui::call_handler(on_media_event, event.param1, event.param2);
        // Status texts show; a bare number such as the full-screen "1" does not.
        if (!alive.expired() && event.param2.size() > 2)
            StatusCaption.set_caption(event.param2);
    } else if (event.kind == ScriptEventKind) {
        ui::call_handler(on_script_event, event.param1, event.param2);
    } else {
        ui::call_handler(on_bookmark_event, event.param1, event.param2);
    }
}

}
