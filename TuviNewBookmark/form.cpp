#include "TuviNewBookmark/form.h"

#include "TuviNewBookmark/bookmark_paths.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/handler.h"

#include <algorithm>
#include <memory>

namespace tuvi::bookmark {

namespace {

// The designed client area: ControlPanel's 641 x 80 inside the 6-pixel margins. (The designer's
// 661 x 119 counted the frame of the design window, which the running form does not have.)
constexpr int k_client_width = 653;
constexpr int k_client_height = 92;
constexpr int k_margin = 6;
constexpr int k_selection_delay_ms = 10;
// Far beyond any screen, and far enough from the integer limits that edges cannot overflow.
constexpr int64_t k_max_strip_offset = int64_t(1) << 30;

void make_white(ui::Panel& panel, ui::Control& parent)
{
    panel.set_parent(&parent);
    panel.set_bevel_outer(ui::bvNone);
    panel.set_color(ui::clWhite);
}

void make_margin(ui::Panel& panel, ui::Form& form, ui::Align align)
{
    make_white(panel, form);
    panel.set_bounds(0, 0, k_margin, k_margin);
    panel.set_align(align);
}

std::string time_caption(int32_t time_ms)
{
    int s = time_ms / 1000;
    return base::format("%d:%02d:%02d ", s / 3600, (s % 3600) / 60, s % 60);
}

}

TTuviBookmarkControl::TTuviBookmarkControl()
{
    set_caption("TuviBookmarkControl");
    make_margin(Panel1, *this, ui::alLeft);
    make_margin(Panel2, *this, ui::alRight);
    make_margin(Panel3, *this, ui::alTop);
    make_margin(Panel4, *this, ui::alBottom);

    make_white(ControlPanel, *this);
    ControlPanel.on_resize = [this] { ControlPanelResize(); };
    ControlPanel.set_align(ui::alClient);

    make_white(BookmarkPanel, ControlPanel);
    BookmarkPanel.set_bounds(0, 0, 113, 103);

    Timer1.set_enabled(false);
    Timer1.set_interval(k_selection_delay_ms);
    Timer1.on_timer = [this] { Timer1Timer(); };

    set_client_width(k_client_width);
    set_client_height(k_client_height);
}

void TTuviBookmarkControl::BookMark(const std::string& FileName, int32_t Time)
{
    check_bookmark_folder(m_TBMDir);
    if (m_BMSlotCount >= k_slot_count)
        throw base::Error(base::format("No bookmark can be added: this control has used all of its %d bookmark "
                                       "places (deleted bookmarks keep theirs). Reload the page to add more.",
            k_slot_count));
    place_tile(make_tile(FileName), FileName, Time);
    if (m_BMLoaded)
        SaveBookMark();
}

TfrmBM& TTuviBookmarkControl::make_tile(const std::string& FileName)
{
    auto tile = std::make_unique<TfrmBM>(this);
    tile->Image.load_picture(file_system_path(FileName));
    return *tile.release();
}

void TTuviBookmarkControl::place_tile(TfrmBM& tile, const std::string& FileName, int32_t Time)
{
    tile.set_parent(&BookmarkPanel);
    // Left-aligned tiles line up in the order of their left edges: starting past the last one
    // keeps the new tile at the end of the strip.
    tile.set_bounds(BookmarkPanel.width(), 0, BookmarkPanel.height() + 5, BookmarkPanel.height());
    tile.set_align(ui::alLeft);

    int slot = m_BMSlotCount++;
    m_BMImages[slot] = FileName;
    m_BMTimes[slot] = Time;
    tile.set_tag(slot);

    BookmarkPanel.set_width(BookmarkPanel.width() + tile.width());
    tile.Image.set_tag(Time / 1000);
    tile.TimeLabel.set_caption(time_caption(Time));
    tile.Image.on_dbl_click = [this, &tile] { ImageDblClick(tile); };
    tile.on_close_query = [this, &tile](bool& can_close) { TileCloseQuery(tile, can_close); };
    tile.show();
}

void TTuviBookmarkControl::Scrolling(int32_t Param1)
{
    int64_t left = 2 - 4 * int64_t(Param1);
    BookmarkPanel.set_left(static_cast<int>(std::clamp(left, -k_max_strip_offset, k_max_strip_offset)));
}

void TTuviBookmarkControl::ControlPanelResize()
{
    BookmarkPanel.set_bounds(BookmarkPanel.left(), 0, BookmarkPanel.width(), ControlPanel.height());
}

void TTuviBookmarkControl::ImageDblClick(TfrmBM& tile)
{
    m_Time = tile.Image.tag() * 1000;
    Timer1.set_enabled(true);
}

void TTuviBookmarkControl::Timer1Timer()
{
    Timer1.set_enabled(false);
    ui::call_handler(on_select);
}

void TTuviBookmarkControl::TileCloseQuery(TfrmBM& tile, bool& can_close)
{
    int slot = tile.tag();
    m_BMImages[slot].clear();
    m_BMTimes[slot] = 0;
    can_close = true;
    // A click has no caller to return an error to; the learner hears of it as of any failure
    // of a user action, and the tile goes all the same, since its slot is already empty.
    try {
        SaveBookMark();
    } catch (const base::Error& error) {
        ui::message_box(error.ansi(), caption(), ui::MessageIcon::information, ui::MessageButtons::ok);
    }
}

}
