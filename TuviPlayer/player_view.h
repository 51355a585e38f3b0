#pragma once

// PlayerView: what the player controller asks of the form that shows it. The form
// (TTuviPlayerLibrary) implements it with its components: the hosted page, the status line, the
// transport bar's knobs, labels and faces, the record dialog and the hidden picture of the last
// bookmark. Tests may stand in a view of their own. UI thread only.

#include "TuviPlayer/player_model.h"

#include "platform/image/bitmap.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tuvi::player {

class PlayerView {
public:
    virtual ~PlayerView() = default;

    // Runs a statement in the player page, whatever goes wrong there; nothing while no page is shown.
    virtual void run_in_page(const std::string& statement) = 0;
    virtual void navigate(const std::string& address) = 0;

    virtual void show_status(const std::string& text) = 0;
    // The face of speed button `selected` (0..4) selected, the others normal; -1 selects none.
    virtual void show_speed(int selected) = 0;
    virtual void show_mute(bool muted) = 0;
    // The position knob and the time labels at `position_ms` (already within 0..Duration).
    virtual void show_position(int32_t position_ms) = 0;
    // The volume knob at `volume` (already within 0..MaxVolume). False, moving nothing, while the
    // volume bar has no scale yet.
    virtual bool show_volume(int32_t volume) = 0;
    // The position bar's scale and the duration label for a new length.
    virtual void show_duration(int32_t duration_ms) = 0;
    // A knob of either bar is held by the mouse.
    virtual bool knob_held() const = 0;

    // The record dialog: the mode chosen, or nothing when it was cancelled.
    virtual std::optional<RecordMode> ask_record_mode() = 0;
    // The player area as drawn on screen, without its frame.
    virtual image::Bitmap player_area_picture() = 0;
    // The picture of the last bookmark, kept from one capture to the next.
    virtual const image::Bitmap& bookmark_picture() const = 0;
    virtual void keep_bookmark_picture(image::Bitmap picture) = 0;
};

}
