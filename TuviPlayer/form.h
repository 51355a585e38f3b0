#pragma once

// TTuviPlayerLibrary: the player control's form: its components and their drawing. It plays
// nothing itself: it hosts the player page in WPlayer, and its PlayerController turns every
// command, property write and transport-bar gesture into a statement for the page and the page's
// reports into the model, which the form reflects through the PlayerView it implements. The
// position and volume bars are two TrackBars over their images and hit regions. Its automation
// object (TTuviPlayerLibraryImpl) owns it and binds every member to its controller.
//
// Made and used on the UI thread, which must have a current loop; ticks, socket and browser
// notifications arrive from that loop. Texts are code page 949.
//
// Keys that reach the form while it or its page has the focus are the player's shortcuts
// (shortcuts.h).

#include "TuviPlayer/player_controller.h"
#include "TuviPlayer/player_view.h"

#include "contracts/event_codes.h"
#include "platform/browser/web_browser.h"
#include "platform/image/bitmap.h"
#include "platform/ui/form.h"
#include "platform/ui/image_control.h"
#include "platform/ui/label.h"
#include "platform/ui/mouse_region.h"
#include "platform/ui/panel.h"
#include "platform/ui/rendering.h"
#include "platform/ui/timer.h"
#include "platform/ui/track_bar.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tuvi::player {

// The screen copy of a bookmark from the drawn picture of PPlayer: the player area without the
// 8-pixel frame around it.
image::Bitmap player_area_copy(const image::Bitmap& drawn_player_area);

class TTuviPlayerLibrary final : public ui::Form, private PlayerView {
public:
    // FormCreate: opens the event server on event_base_port or the first higher port that opens,
    // and lays the transport bar out for the design size. Throws tuvi::base::Error when no port
    // up to the last one opens.
    explicit TTuviPlayerLibrary(int event_base_port = contracts::wire::k_base_port);

    PlayerController& controller() { return m_controller; }
    const PlayerController& controller() const { return m_controller; }

    // Reads of the automation surface that are the bar's, not the model's.
    const std::string& DurationText() const { return m_duration_text; }
    double MsPerPixel() const { return m_position_bar.units_per_pixel(); }
    double VolumePerPixel() const { return m_volume_bar.units_per_pixel(); }
    // A knob of either bar follows the mouse (the two bars share one grip).
    bool Dragging() const { return m_position_bar.gripped(); }

    // The picture of PPlayer as drawn on screen, for a bookmark of WMPPlayer's video: what the
    // renderer draws of it (the hosted page included); tests may put a picture of their own.
    std::function<image::Bitmap(ui::Control& area)> draw_player_area { ui::draw_to_bitmap };

    // Components, in creation order (later ones lie on top), under their design names.
    ui::Panel& PlayerPanel;
    ui::Panel& PPlayer;
    ui::Image& Image8;
    ui::Image& Image9;
    browser::WebBrowser& WPlayer;
    ui::Panel& UIPanel;
    ui::Panel& TrackPanel;
    ui::Image& UILeft;
    ui::Image& Image2;
    ui::Image& Position_BG;
    ui::Image& Position_Track;
    ui::Image& Position_Btn;
    ui::Image& Image3;
    ui::Label& StatusCaption;
    ui::Label& Position_Label;
    ui::Label& DurationLabel;
    ui::MouseRegion& Position_Area;
    ui::Panel& PanelVolume;
    ui::Image& Image6;
    ui::Image& Image5;
    ui::Image& Image7;
    ui::Image& Speaker;
    std::array<ui::Image*, 5> spimg; // "spimg0".."spimg4": the speed button faces shown
    ui::Panel& VolumeP;
    ui::Image& Image4;
    ui::Image& Image13;
    ui::Image& Image14;
    ui::Image& Volume_BG;
    ui::Image& Volume_Track;
    ui::Image& Volume_Btn;
    ui::MouseRegion& Volume_Area;
    ui::MouseRegion& pMute;
    std::array<ui::MouseRegion*, 5> Speed; // "Speed0".."Speed4", Tag 0..4
    std::array<ui::Image*, 5> ntmp;        // hidden: the normal faces of the speed buttons
    std::array<ui::Image*, 5> otmp;        // hidden: their selected faces
    ui::Image& mute_on;                    // hidden: the speaker faces
    ui::Image& mute_off;
    // Hidden: the picture of the last bookmark, kept from one capture to the next.
    ui::Image& Image1;
    // Raises the posted events; interval 10 ms, enabled only while an event waits.
    ui::Timer& Timer1;
    // Counts playing time into UseTime; its Tag is the count in seconds.
    ui::Timer& UsageTimer;
    // Gives the page's streaming player time to place its frame before a bookmark reads it.
    ui::Timer& SnapshotTimer;

private:
    void apply_design();
    void design_pictures();
    void design_alignment();
    void design_labels_and_buttons();
    void connect_handlers();

    // The transport bar (transport_bar.cpp).
    void UpdateTimeLabels(int32_t position_ms);
    void UIPanelResize();
    void Position_AreaChange(ui::TrackChange change, int32_t position_ms);
    void Volume_AreaChange(ui::TrackChange change, int32_t volume);
    // Position presses and drags count only while playing, and presses not while recording.
    bool Position_AreaAllows(ui::TrackGesture gesture);

    // PlayerView.
    void run_in_page(const std::string& statement) override;
    void navigate(const std::string& address) override;
    void show_status(const std::string& text) override { StatusCaption.set_caption(text); }
    void show_speed(int selected) override;
    void show_mute(bool muted) override { Speaker.assign_picture(muted ? mute_on : mute_off); }
    void show_position(int32_t position_ms) override;
    bool show_volume(int32_t volume) override { return m_volume_bar.show(volume); }
    void show_duration(int32_t duration_ms) override;
    bool knob_held() const override { return Dragging(); }
    std::optional<RecordMode> ask_record_mode() override;
    image::Bitmap player_area_picture() override { return player_area_copy(draw_player_area(PPlayer)); }
    const image::Bitmap& bookmark_picture() const override { return Image1.picture(); }
    void keep_bookmark_picture(image::Bitmap picture) override { Image1.set_picture(std::move(picture)); }

    ui::TrackBar m_position_bar;
    ui::TrackBar m_volume_bar;
    PlayerController m_controller;
    std::string m_duration_text; // "MM:SS " of the duration the page reported
};

}
