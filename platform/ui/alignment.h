#pragma once

// The placing of aligned children, for Control::realign(): top, bottom, left, right, then client,
// each group in the order of its current position.

namespace tuvi::ui {

class Control;

void align_children(Control& parent);

}
