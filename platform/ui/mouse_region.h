#pragma once

// A transparent hit region: it shows nothing and only reports the mouse (down, move, up, click)
// with coordinates relative to itself. The transport bar lays these over its images to make
// knobs, tracks and buttons. Shows the hand cursor unless told otherwise. UI thread only.

#include "platform/ui/control.h"

namespace tuvi::ui {

class MouseRegion : public Control {
public:
    explicit MouseRegion(Component* owner = nullptr)
        : Control(owner)
    {
        set_cursor(crHandPoint);
        set_color(clNone);
    }
};

}
