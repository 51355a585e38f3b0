#include "TuviEventSender/TuviPlayerEventSender.h"

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/ui/handler.h"

#include <string>

namespace tuvi::sender {

namespace {

constexpr int k_design_width = 385;
constexpr int k_design_height = 84;
constexpr int k_default_player_port = 150;
constexpr int k_highest_port = 65535;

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
    ClientSocket.set_port(k_default_player_port);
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
    if (port < 1 || port > k_highest_port)
        throw base::Error(base::format(
            "PlayerPort must be a TCP port from 1 to %d (the player control's event port), not %d.",
            k_highest_port, port));
    ClientSocket.set_port(port);
    ClientSocket.open();
}

void TTuviPlayerEventSender::SendEvent(std::string_view code, std::string_view value)
{
    if (ClientSocket.state() != net::ClientState::active)
        return;
    std::string message;
    message.reserve(code.size() + value.size() + 1);
    message.append(code).append(value).push_back('\r');
    ClientSocket.send(message);
}

void TTuviPlayerEventSender::Timer1Timer() { ui::call_handler(on_timer); }

}
