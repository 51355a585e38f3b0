#include "platform/ui/timer.h"

#include "platform/ui/handler.h"

namespace tuvi::ui {

namespace {

constexpr int k_default_interval_ms = 1000;

}

Timer::Timer(Component* owner)
    : Component(owner)
{
    m_core.on_tick = [this] { call_handler(on_timer); };
    m_core.set_interval_ms(k_default_interval_ms);
    m_core.set_enabled(true);
}

}
