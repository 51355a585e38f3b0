#pragma once

// Drawing a control tree: a control paints its face, then its visible children in z-order
// (the last added on top), each clipped to its bounds and drawn at its place. What a container
// shows of a control's form and what a screen copy of a panel takes both come from here.
// Hidden children and everything inside them are left out, and so are children outside the
// clip of `cairo` (a window drawing only what changed); the control asked for is drawn whatever
// its own Visible says (whoever asks shows it). UI thread only.

#include "platform/image/bitmap.h"
#include "platform/ui/control.h"
#include "platform/ui/geometry.h"

typedef struct _cairo cairo_t;

namespace tuvi::ui {

// Draws `control` with its top-left corner at the origin of `cairo`, within its bounds.
void draw_control(const Control& control, cairo_t* cairo);

// The control as it shows on screen, as a bitmap of its size.
image::Bitmap draw_to_bitmap(const Control& control);

// The part `area` (in the control's coordinates) of what the control shows, as a bitmap of the
// area's size; what lies outside the control stays black, like a screen copy of a covered part.
image::Bitmap draw_area(const Control& control, Rect area);

}
