// What the page reports over the event channel and the automation events it leads to: the page's
// connection, its messages, and Timer1 raising the posted events outside every other call.

#include "TuviPlayer/TuviPlayer.h"

#include "TuviPlayer/player_texts.h"

#include "contracts/number_text.h"
#include "platform/base/format.h"
#include "platform/ui/handler.h"

#include <optional>

namespace tuvi::player {

using contracts::parse_integer;
using contracts::parse_real;
using contracts::truncate_to_int32;

namespace {

constexpr int32_t k_full_screen_code = 10; // MediaEvent's code for a full-screen report

}

void TTuviPlayerLibrary::ServerSocketClientConnect(net::ClientId)
{
    m_model.set_page_connected();
    SendInitScript();
}

void TTuviPlayerLibrary::ServerSocketClientRefused()
{
    StatusCaption.set_caption(base::format(text::k_foreign_peer_closed, ++m_foreign_peers));
}

void TTuviPlayerLibrary::ServerSocketClientRead(net::ClientId client, const std::string& bytes)
{
    for (const PageMessage& message : m_channel.read(client, bytes))
        HandleMessage(message);
}

void TTuviPlayerLibrary::HandleMessage(const PageMessage& message)
{
    // A value that does not convert is noise on the wire; it is skipped and the next message read.
    const std::string& value = message.value;
    switch (message.code) {
    case contracts::wire::PositionMessage:
        if (std::optional<int32_t> position = parse_integer(value); position && !m_dragging)
            ShowPosition(*position);
        break;
    case contracts::wire::DurationMessage:
        if (std::optional<double> duration = parse_real(value))
            if (std::optional<int32_t> whole = truncate_to_int32(*duration))
                SetDurationValue(*whole);
        break;
    case contracts::wire::PlayStateMessage:
        if (std::optional<int32_t> state = parse_integer(value))
            SetPlayStateValue(*state);
        break;
    case contracts::wire::StatusMessage:
        StatusCaption.set_caption(value);
        break;
    case contracts::wire::FullScreenMessage:
        if (std::optional<int32_t> full_screen = parse_integer(value)) {
            m_model.set_enable_full_screen(*full_screen);
            PostEvent(EventKind::MediaEventKind, k_full_screen_code, std::to_string(*full_screen));
        }
        break;
    case contracts::wire::BookmarkMessage:
        CaptureSnapshot();
        break;
    default:
        break;
    }
}

void TTuviPlayerLibrary::PostEvent(EventKind kind, int32_t code, std::string text)
{
    m_channel.post(kind, code, std::move(text));
    Timer1.set_enabled(true);
}

void TTuviPlayerLibrary::Timer1Timer()
{
    Timer1.set_enabled(false);
    std::weak_ptr<void> alive = liveness();
    for (const PostedEvent& event : m_channel.take_posted()) {
        RaiseEvent(event);
        // A sink may release the control while it handles an event.
        if (alive.expired())
            return;
    }
}

void TTuviPlayerLibrary::RaiseEvent(const PostedEvent& event)
{
    if (event.kind == EventKind::MediaEventKind) {
        std::weak_ptr<void> alive = liveness();
        ui::call_handler(on_media_event, event.param1, event.param2);
        // Status texts show; a bare number such as the full-screen "1" does not.
        if (!alive.expired() && event.param2.size() > 2)
            StatusCaption.set_caption(event.param2);
    } else if (event.kind == EventKind::ScriptEventKind) {
        ui::call_handler(on_script_event, event.param1, event.param2);
    } else {
        ui::call_handler(on_bookmark_event, event.param1, event.param2);
    }
}

}
