#pragma once

// One bookmark tile (TfrmBM): a small borderless form with the thumbnail of the lecture at the
// bookmark's moment, the moment's time and a delete glyph. The bookmark control makes one per
// bookmark, owns it, shows it inside its strip and fills in the picture, the time and the
// handlers; the tile itself only knows that a click on its glyph closes it and that closing frees
// it. Layout, top to bottom inside a white margin on the right (the gap to the next tile):
//
//   Panel1 (bevelled)
//     Panel5: Image (the thumbnail, stretched), Panel6 (a 3-pixel strip under it)
//     Panel3 (12 pixels): TimeLabel ... Panel4 at the far right holding Image1, the 9 x 9 glyph
//   Panel2: the 8-pixel gap on the right
//
// The tile's Tag holds its slot index, Image's Tag the bookmark time in whole seconds.
// UI thread only.

#include "platform/ui/form.h"
#include "platform/ui/image_control.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"

namespace tuvi::bookmark {

class TfrmBM final : public ui::Form {
public:
    explicit TfrmBM(ui::Component* owner);

    // The components, by their design names.
    ui::Panel& Panel2 { ui::create<ui::Panel>(*this) };
    ui::Panel& Panel1 { ui::create<ui::Panel>(*this) };
    ui::Panel& Panel5 { ui::create<ui::Panel>(*this) };
    ui::Image& Image { ui::create<ui::Image>(*this) };
    ui::Panel& Panel6 { ui::create<ui::Panel>(*this) };
    ui::Panel& Panel3 { ui::create<ui::Panel>(*this) };
    ui::Label& TimeLabel { ui::create<ui::Label>(*this) };
    ui::Panel& Panel4 { ui::create<ui::Panel>(*this) };
    ui::Image& Image1 { ui::create<ui::Image>(*this) };

private:
    void Image1Click();
    void FormClose(ui::CloseAction& action);
};

}
