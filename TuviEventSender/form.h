#pragma once

// TTuviPlayerEventSender: the event-sender control's form. It shows nothing; it forwards short
// text events of the page to the player control over one loopback TCP connection (ClientSocket)
// and ticks a periodic timer for the page (Timer1, raised as on_timer). Its automation object
// (TTuviPlayerEventSenderImpl) owns it and forwards every member to it. Made and used on the UI
// thread, which must have a current loop; ticks and socket notifications arrive from that loop.

#include "platform/net/tcp_client.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace tuvi::sender {

class TTuviPlayerEventSender final : public ui::Form {
public:
    TTuviPlayerEventSender();

    int32_t EnabledTimer() const { return m_enabled_timer; }
    // Any non-zero value runs Timer1, 0 stops it.
    void SetEnabledTimer(int32_t enabled);

    // Milliseconds; 0 or below keeps Timer1 from ticking.
    int32_t TimerInterval() const { return m_timer_interval; }
    void SetTimerInterval(int32_t interval_ms);

    int32_t PlayerPort() const { return ClientSocket.port(); }
    // Drops the connection made or being made and connects to the port on localhost. Throws
    // tuvi::base::Error, changing nothing, for a value that is not a TCP port.
    void SetPlayerPort(int32_t port);

    // Writes code, value and one carriage return as one write while connected; drops them
    // silently otherwise. Both texts are code page 949 bytes.
    void SendEvent(std::string_view code, std::string_view value);

    // Every tick of Timer1.
    std::function<void()> on_timer;

    // Owned by the form. Stays disabled until EnabledTimer is set.
    ui::Timer& Timer1;
    // No handler for errors or disconnection: a refused or lost connection just leaves it
    // inactive until PlayerPort is written again.
    net::TcpClient ClientSocket;

private:
    void Timer1Timer();

    int32_t m_timer_interval { 1000 }; // milliseconds
    int32_t m_enabled_timer { 0 };
};

}
