#pragma once

// The pictures of the transport bar: end caps, tracks, knobs, the speed-button faces and the
// speaker faces, drawn here at the sizes the bar's arithmetic relies on. The form assigns them
// once when it is made; faces change later by assigning a hidden image's picture to a visible one.

#include "platform/image/bitmap.h"

namespace tuvi::player {

image::Bitmap frame_picture(int width, int height);   // caps and edges of the bar and the player
image::Bitmap track_picture(int width, int height);   // the part of a track still to come
image::Bitmap played_picture(int width, int height);  // the part of a track left of its knob
image::Bitmap knob_picture(int width, int height);
// A speed button: index + 1 ticks on a grey face, or on an orange one when selected.
image::Bitmap speed_face(int index, bool selected, int width, int height);
// The speaker, crossed out when muted.
image::Bitmap speaker_face(bool muted);

}
