#include "TuviNewBookmark/bookmark_tile.h"

#include "platform/image/bitmap.h"
#include "platform/ui/pixel_art.h"

#include <array>
#include <string_view>

namespace tuvi::bookmark {

namespace {

// "더블클릭시 해당 위치로 이동": double-click to go to this position.
constexpr const char* k_image_hint = "\xB4\xF5\xBA\xED\xC5\xAC\xB8\xAF\xBD\xC3 \xC7\xD8\xB4\xE7 \xC0\xA7\xC4\xA1\xB7\xCE \xC0\xCC\xB5\xBF";

// The delete glyph, row by row: # black, . white.
constexpr std::array<std::string_view, 9> k_delete_glyph {
    ".........",
    ".##...##.",
    ".###.###.",
    "..#####..",
    "...###...",
    "..#####..",
    ".###.###.",
    ".##...##.",
    ".........",
};

image::Bitmap delete_glyph()
{
    return ui::pixel_art(k_delete_glyph, { { '.', { 255, 255, 255 } } });
}

void make_plain(ui::Panel& panel, ui::Control& parent, ui::Align align)
{
    panel.set_parent(&parent);
    panel.set_align(align);
    panel.set_bevel_outer(ui::bvNone);
    panel.set_color(ui::clWhite);
}

}

TfrmBM::TfrmBM(ui::Component* owner)
    : Form(owner)
{
    set_client_width(389);
    set_client_height(371);

    Panel2.set_width(8);
    make_plain(Panel2, *this, ui::alRight);

    Panel1.set_parent(this);
    Panel1.set_align(ui::alClient);
    Panel1.set_color(ui::clWhite);
    Panel1.set_bevel_inner(ui::bvRaised);
    Panel1.set_bevel_outer(ui::bvLowered);

    Panel3.set_height(12);
    make_plain(Panel3, Panel1, ui::alBottom);

    Panel5.set_parent(&Panel1);
    Panel5.set_align(ui::alClient);
    Panel5.set_bevel_outer(ui::bvNone);

    Image.set_parent(&Panel5);
    Image.set_align(ui::alClient);
    Image.set_stretch(true);
    Image.set_hint(k_image_hint);
    Image.set_show_hint(true);

    Panel6.set_height(3);
    make_plain(Panel6, Panel5, ui::alBottom);

    // Right-aligned controls line up from the right edge in the order of their right edges, so
    // the glyph's panel starts further right than the label to stay at the far right.
    Panel4.set_bounds(1000, 0, 12, 12);
    make_plain(Panel4, Panel3, ui::alRight);

    TimeLabel.set_parent(&Panel3);
    TimeLabel.set_align(ui::alRight);
    TimeLabel.set_alignment(ui::taRightJustify);
    TimeLabel.set_caption("0:00:00  ");

    Image1.set_parent(&Panel4);
    Image1.set_bounds(1, 2, 9, 9);
    Image1.set_picture(delete_glyph());
    Image1.on_click = [this] { Image1Click(); };

    on_close = [this](ui::CloseAction& action) { FormClose(action); };
}

void TfrmBM::Image1Click() { close(); }

void TfrmBM::FormClose(ui::CloseAction& action) { action = ui::caFree; }

}
