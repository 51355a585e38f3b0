#include "TuviEventSender/form.h"

#include "contracts/event_codes.h"
#include "contracts/event_message.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/ui/handler.h"

namespace tuvi::sender {

namespace {

constexpr int k_design_width = 385;
constexpr int k_design_height = 84;
using contracts::wire::k_last_port;

}

TTuviPlayerEventSender::TTuviPlayerEventSender()
    : Timer1(ui::create<ui::Timer>(*this))
{
    set_caption("TuviPlayerEventSender");
    set_client_width(k_design_width);
    set_client_height(k_design_height);

    Timer1.set_name("Timer1");
    Timer1.set_enabled(false);
    Timer1.set_interval(m_timer_interval);
    Timer1.on_timer = [this] { Timer1Timer(); };

    ClientSocket.set_host("localhost");
    ClientSocket.set_port(contracts::wire::k_base_port);
}

void TTuviPlayerEventSender::SetEnabledTimer(int32_t enabled)
{
    m_enabled_timer = enabled;
    Timer1.set_enabled(enabled != 0);
}

void TTuviPlayerEventSender::SetTimerInterval(int32_t interval_ms)
{
    m_timer_interval = interval_ms;
    Timer1.set_interval(interval_ms);
}

void TTuviPlayerEventSender::SetPlayerPort(int32_t port)
{
    if (port < 1 || port > k_last_port)
        throw base::Error(base::format(
            "PlayerPort must be a TCP port from 1 to %d (the player control's event port), not %d.",
            k_last_port, port));
    ClientSocket.set_port(port);
    ClientSocket.open();
}

void TTuviPlayerEventSender::SendEvent(std::string_view code, std::string_view value)
{
    if (ClientSocket.state() != net::ClientState::active)
        return;
    ClientSocket.send(contracts::encode_message(code, value));
}

void TTuviPlayerEventSender::Timer1Timer() { ui::call_handler(on_timer); }

}
