#pragma once

// The space bar on a focused control that acts on a click (a button, a radio button) clicks it,
// as the platform's controls do; the key is taken then.

#include "platform/ui/control.h"

namespace tuvi::ui {

inline void click_on_space(Control& control, KeyCode& key)
{
    if (key != VK_SPACE)
        return;
    key = 0;
    control.click();
}

}
