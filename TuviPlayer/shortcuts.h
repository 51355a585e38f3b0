#pragma once

// The player's keyboard shortcuts, for keys that reach the form while it or its page has the
// focus: space plays or pauses, Left and Right seek 5 s, Up and Down change the volume, [ and ]
// the speed button, M mutes, F toggles full screen, C captions, B takes a bookmark, F1 lists
// them. Each key goes through the same controller member as its gesture or automation method, so
// the page sees the same statements and events as from the mouse or from script. UI thread only.

#include "TuviPlayer/player_controller.h"

#include "platform/ui/keys.h"
#include "platform/ui/mouse.h"

namespace tuvi::player {

// Acts on a shortcut and sets `key` to 0; keys with Ctrl or Alt and other keys are left alone.
void act_on_shortcut(PlayerController& controller, ui::KeyCode& key, ui::ShiftState shift);

}
