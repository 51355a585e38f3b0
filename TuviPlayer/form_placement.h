#pragma once

// How the player's forms make their components: each one owned by the form, named as in the
// design, placed on its parent at its design bounds. UI thread only.

#include "platform/ui/component.h"
#include "platform/ui/control.h"

#include <string>

namespace tuvi::player {

struct Box {
    int left { 0 };
    int top { 0 };
    int width { 0 };
    int height { 0 };
};

template <class T>
T& place(ui::Component& form, ui::Control& parent, const std::string& name, Box box)
{
    T& part = ui::create<T>(form);
    part.set_name(name);
    part.set_bounds(box.left, box.top, box.width, box.height);
    part.set_parent(&parent);
    return part;
}

}
