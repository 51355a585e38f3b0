#pragma once

// The media player's per-user video setting, seen to before every navigation of the hosted page
// while WMPPlayer is the back end: "UseVMROverlay" keeps the integer it held, or becomes 0 when it
// was missing or not an integer. Whatever the registry does, the navigation goes on. UI thread.

#include <cstdint>

namespace tuvi::player {

// The value the setting holds now; -1 when the registry could not be opened (it is left as it was).
int32_t keep_video_overlay_setting();

}
