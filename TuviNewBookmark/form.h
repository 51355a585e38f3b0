#pragma once

// The bookmark control's form (TTuviBookmarkControl): a horizontal strip of bookmark tiles inside
// white margins, the two slot tables behind it, and the bookmark file of the lecture.
//
// The page adds a tile with BookMark() after the player control has taken a snapshot, scrolls
// the strip with Scrolling() and learns of the learner's choice through on_select, raised on the
// tick of Timer1 after a double-click on a tile's picture (never from inside the double-click),
// when Time already holds the tile's time. Slots are only appended: deleting a tile empties its
// slot, which is never used again. The file operations (SaveBookMark, LoadBookMark and the
// preparing of the bookmark folder) live in bookmark_files.cpp.
//
// Made and owned by the automation object (TTuviBookmarkControlImpl), which forwards every member
// to it; it needs a current loop for Timer1. Failures throw tuvi::base::Error. UI thread only.

#include "TuviNewBookmark/bookmark_tile.h"

#include "platform/ui/form.h"
#include "platform/ui/panel.h"
#include "platform/ui/timer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace tuvi::bookmark {

class TTuviBookmarkControl final : public ui::Form {
public:
    // The slots a control has for its whole life, deleted ones included.
    static constexpr int k_slot_count = 256;

    TTuviBookmarkControl();

    // Adds a tile for the picture file FileName (a JPEG snapshot, or any picture the image
    // component reads) at Time milliseconds, in the next slot, and rewrites the bookmark file when
    // one has been loaded. The picture is read first: when it cannot be, when every slot has been
    // used, or when TBMDir is empty, this throws and nothing is added.
    void BookMark(const std::string& FileName, int32_t Time);
    // Puts the strip's left edge at 2 - 4 x Param1 pixels inside ControlPanel, without clamping to
    // the strip (only to where pixel arithmetic stays safe).
    void Scrolling(int32_t Param1);
    // Writes the live slots to the bookmark file, replacing it whole; throws when it cannot, or
    // when TBMDir is empty.
    void SaveBookMark();
    // Reads the bookmark file, when there is one, and appends a tile per record it holds; throws
    // when TBMDir is empty.
    void LoadBookMark();

    // The bookmark folder. Setting it makes its "temp" folder, with every missing level (none for
    // an empty one).
    const std::string& TBMDir() const { return m_TBMDir; }
    void set_TBMDir(std::string dir);
    // The lecture's identifier, part of the bookmark file's name; one that would lead out of the
    // bookmark folder is refused (check_media_id) and the old one stays.
    const std::string& MediaID() const { return m_MediaID; }
    void set_MediaID(std::string media_id);
    // The path of the bookmark file last written or opened for loading.
    const std::string& BMFile() const { return m_BMFile; }
    void set_BMFile(std::string path) { m_BMFile = std::move(path); }

    // Milliseconds (whole seconds) of the tile chosen last; 0 before any choice.
    int32_t Time() const { return m_Time; }
    // The record count of the last save or load.
    int32_t BookmarkCount() const { return m_BookmarkCount; }
    int32_t BMSlotCount() const { return m_BMSlotCount; }
    bool BMLoaded() const { return m_BMLoaded; }
    // Per slot: the picture's path (empty for a deleted bookmark) and the time in milliseconds.
    const std::array<std::string, k_slot_count>& BMImages() const { return m_BMImages; }
    const std::array<int32_t, k_slot_count>& BMTimes() const { return m_BMTimes; }

    // Raised on the tick after a tile's picture was double-clicked.
    std::function<void()> on_select;

    // The components, by their design names: four white margins, the viewport and the strip.
    ui::Panel& Panel1 { ui::create<ui::Panel>(*this) };
    ui::Panel& Panel2 { ui::create<ui::Panel>(*this) };
    ui::Panel& Panel3 { ui::create<ui::Panel>(*this) };
    ui::Panel& Panel4 { ui::create<ui::Panel>(*this) };
    ui::Panel& ControlPanel { ui::create<ui::Panel>(*this) };
    ui::Panel& BookmarkPanel { ui::create<ui::Panel>(*this) };
    ui::Timer& Timer1 { ui::create<ui::Timer>(*this) };

private:
    void ControlPanelResize();
    void ImageDblClick(TfrmBM& tile);
    void TileCloseQuery(TfrmBM& tile, bool& can_close);
    void Timer1Timer();

    // A tile showing the picture, not yet placed; throws when the picture cannot be read.
    TfrmBM& make_tile(const std::string& FileName);
    void place_tile(TfrmBM& tile, const std::string& FileName, int32_t Time);
    // Writes a loaded record's picture (and text) to the temporary folder and adds its tile;
    // a record whose picture cannot be written or read gets no tile.
    void add_loaded_record(int position, std::span<const uint8_t> picture, std::span<const uint8_t> text,
        int32_t Time);

    std::array<std::string, k_slot_count> m_BMImages;
    std::array<int32_t, k_slot_count> m_BMTimes {};
    int32_t m_Time { 0 };
    std::string m_TBMDir;
    std::string m_MediaID;
    std::string m_BMFile;
    int32_t m_BookmarkCount { 0 };
    int32_t m_BMSlotCount { 0 };
    bool m_BMLoaded { false };
};

}
