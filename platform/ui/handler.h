#pragma once

// Raising an event: the handler runs from a copy, so that it may destroy the object that holds it
// (a tick that frees its own timer, a click that frees its own form) without pulling the
// std::function out from under itself. An empty handler is not called.

#include <functional>
#include <utility>

namespace tuvi::ui {

template <typename... Params, typename... Args>
void call_handler(const std::function<void(Params...)>& handler, Args&&... args)
{
    if (!handler)
        return;
    auto copy = handler;
    copy(std::forward<Args>(args)...);
}

}
