#include "TuviPlayer/form.h"

#include "TuviPlayer/bar_pictures.h"
#include "TuviPlayer/form_placement.h"
#include "TuviPlayer/player_texts.h"
#include "TuviPlayer/record_dialog.h"
#include "TuviPlayer/shortcuts.h"

#include "platform/base/text.h"
#include "platform/ui/modal_result.h"

#include <exception>
#include <memory>
#include <string>

namespace tuvi::player {

namespace {

constexpr int k_design_width = 447;
constexpr int k_design_height = 398;
constexpr int k_bar_height = 58;
constexpr int k_volume_part_width = 167;
constexpr int k_label_font_height = -11;
constexpr int k_event_interval_ms = 10;
constexpr int k_usage_interval_ms = 2000;
// How long the page's streaming player may take to place a bookmark's frame in the shared block.
constexpr int k_snapshot_wait_ms = 500;
constexpr const char* k_form_font = "MS Sans Serif";
constexpr int k_form_font_height = -11;
// The screen copy leaves off the frame drawn around the video on every side.
constexpr int k_player_area_margin = 8;

// Five numbered components in a row: "spimg0".."spimg4", "Speed0".."Speed4".
template <class T>
std::array<T*, 5> place_row(ui::Component& form, ui::Control& parent, const std::string& name,
    std::array<int, 5> lefts, int top, std::array<int, 5> widths, int height)
{
    std::array<T*, 5> row {};
    for (int i = 0; i < 5; ++i)
        row[i] = &place<T>(form, parent, name + std::to_string(i), { lefts[i], top, widths[i], height });
    return row;
}

constexpr std::array<int, 5> k_face_lefts { 60, 80, 100, 120, 140 };
constexpr std::array<int, 5> k_face_widths { 20, 20, 20, 20, 21 };
constexpr int k_face_height = 19;

ui::Font label_font(int32_t colour)
{
    ui::Font font;
    font.set_name(text::k_label_font);
    font.set_height(k_label_font_height);
    font.set_color(colour);
    return font;
}

void stretch_picture(ui::Image& image, image::Bitmap picture)
{
    image.set_stretch(true);
    image.set_picture(std::move(picture));
}

}

image::Bitmap player_area_copy(const image::Bitmap& drawn)
{
    return drawn.copy_rect(k_player_area_margin, k_player_area_margin, drawn.width() - 2 * k_player_area_margin,
        drawn.height() - 2 * k_player_area_margin);
}

TTuviPlayerLibrary::TTuviPlayerLibrary(int event_base_port)
    : PlayerPanel(place<ui::Panel>(*this, *this, "PlayerPanel", { 0, 0, k_design_width, k_design_height }))
    , PPlayer(place<ui::Panel>(*this, PlayerPanel, "PPlayer", { 0, 0, k_design_width, 340 }))
    , Image8(place<ui::Image>(*this, PPlayer, "Image8", { 0, 0, 12, 340 }))
    , Image9(place<ui::Image>(*this, PPlayer, "Image9", { 432, 0, 15, 340 }))
    , WPlayer(place<browser::WebBrowser>(*this, PPlayer, "WPlayer", { 12, 0, 420, 340 }))
    , UIPanel(place<ui::Panel>(*this, PlayerPanel, "UIPanel", { 0, 340, k_design_width, k_bar_height }))
    , TrackPanel(place<ui::Panel>(*this, UIPanel, "TrackPanel", { 0, 0, 280, k_bar_height }))
    , UILeft(place<ui::Image>(*this, TrackPanel, "UILeft", { 0, 0, 8, 58 }))
    , Image2(place<ui::Image>(*this, TrackPanel, "Image2", { 8, 0, 6, 58 }))
    , Position_BG(place<ui::Image>(*this, TrackPanel, "Position_BG", { 14, 0, 443, 58 }))
    , Position_Track(place<ui::Image>(*this, TrackPanel, "Position_Track", { 14, 0, 83, 58 }))
    , Position_Btn(place<ui::Image>(*this, TrackPanel, "Position_Btn", { 81, 16, 14, 17 }))
    , Image3(place<ui::Image>(*this, TrackPanel, "Image3", { 516, 0, 6, 58 }))
    , StatusCaption(place<ui::Label>(*this, TrackPanel, "StatusCaption", { 16, 33, 0, 0 }))
    , Position_Label(place<ui::Label>(*this, TrackPanel, "Position_Label", { 200, 33, 0, 0 }))
    , DurationLabel(place<ui::Label>(*this, TrackPanel, "DurationLabel", { 240, 33, 0, 0 }))
    , Position_Area(place<ui::MouseRegion>(*this, TrackPanel, "Position_Area", { 13, 16, 428, 16 }))
    , PanelVolume(place<ui::Panel>(*this, UIPanel, "PanelVolume", { 280, 0, k_volume_part_width, k_bar_height }))
    , Image6(place<ui::Image>(*this, PanelVolume, "Image6", { 0, 0, 153, 58 }))
    , Image5(place<ui::Image>(*this, PanelVolume, "Image5", { 153, 0, 14, 58 }))
    , Image7(place<ui::Image>(*this, PanelVolume, "Image7", { 6, 15, 52, 19 }))
    , Speaker(place<ui::Image>(*this, PanelVolume, "Speaker", { 43, 40, 13, 13 }))
    , spimg(place_row<ui::Image>(*this, PanelVolume, "spimg", k_face_lefts, 15, k_face_widths, k_face_height))
    , VolumeP(place<ui::Panel>(*this, PanelVolume, "VolumeP", { 64, 39, 95, 15 }))
    , Image4(place<ui::Image>(*this, VolumeP, "Image4", { 0, 0, 3, 15 }))
    , Image13(place<ui::Image>(*this, VolumeP, "Image13", { 92, 0, 3, 15 }))
    , Image14(place<ui::Image>(*this, VolumeP, "Image14", { 3, 0, 89, 15 }))
    , Volume_BG(place<ui::Image>(*this, VolumeP, "Volume_BG", { 8, 1, 78, 13 }))
    , Volume_Track(place<ui::Image>(*this, VolumeP, "Volume_Track", { 8, 1, 59, 13 }))
    , Volume_Btn(place<ui::Image>(*this, VolumeP, "Volume_Btn", { 66, 1, 10, 13 }))
    , Volume_Area(place<ui::MouseRegion>(*this, VolumeP, "Volume_Area", { 8, 1, 79, 13 }))
    , pMute(place<ui::MouseRegion>(*this, PanelVolume, "pMute", { 40, 38, 18, 16 }))
    , Speed(place_row<ui::MouseRegion>(*this, PanelVolume, "Speed", { 61, 81, 101, 121, 142 }, 16,
          { 19, 19, 18, 18, 18 }, 17))
    , ntmp(place_row<ui::Image>(*this, PlayerPanel, "ntmp", k_face_lefts, 0, k_face_widths, k_face_height))
    , otmp(place_row<ui::Image>(*this, PlayerPanel, "otmp", k_face_lefts, 0, k_face_widths, k_face_height))
    , mute_on(place<ui::Image>(*this, PlayerPanel, "mute_on", { 0, 0, 13, 13 }))
    , mute_off(place<ui::Image>(*this, PlayerPanel, "mute_off", { 0, 0, 13, 13 }))
    , Image1(place<ui::Image>(*this, PlayerPanel, "Image1", { 0, 0, 0, 0 }))
    , Timer1(ui::create<ui::Timer>(*this))
    , UsageTimer(ui::create<ui::Timer>(*this))
    , SnapshotTimer(ui::create<ui::Timer>(*this))
    , m_position_bar({ Position_BG, Position_Track, Position_Btn, Position_Area }, ui::KnobGrip::column)
    , m_volume_bar({ Volume_BG, Volume_Track, Volume_Btn, Volume_Area }, ui::KnobGrip::inside, &m_position_bar)
    , m_controller(*this, { Timer1, UsageTimer, SnapshotTimer }, event_base_port)
{
    apply_design();

    // FormCreate.
    m_controller.SetDurationValue(1);

    connect_handlers();
    // A container that keeps the design size never resizes the bar; it must work all the same.
    UIPanelResize();
}

void TTuviPlayerLibrary::apply_design()
{
    set_caption("TuviPlayerLibrary");
    ui::Font form_font;
    form_font.set_name(k_form_font);
    form_font.set_height(k_form_font_height);
    set_font(form_font);
    // Pictures first, while every part still has its design size.
    design_pictures();
    design_alignment();
    design_labels_and_buttons();

    Timer1.set_name("Timer1");
    Timer1.set_enabled(false);
    Timer1.set_interval(k_event_interval_ms);
    UsageTimer.set_name("UsageTimer");
    UsageTimer.set_enabled(false);
    UsageTimer.set_interval(k_usage_interval_ms);
    SnapshotTimer.set_name("SnapshotTimer");
    SnapshotTimer.set_enabled(false);
    SnapshotTimer.set_interval(k_snapshot_wait_ms);

    set_client_width(k_design_width);
    set_client_height(k_design_height);
}

void TTuviPlayerLibrary::design_pictures()
{
    for (ui::Image* frame : { &Image8, &Image9, &Image6, &Image14 })
        stretch_picture(*frame, frame_picture(frame->width(), frame->height()));
    for (ui::Image* cap : { &UILeft, &Image2, &Image3, &Image5, &Image7, &Image4, &Image13 })
        cap->set_picture(frame_picture(cap->width(), cap->height()));
    stretch_picture(Position_BG, track_picture(1, Position_BG.height()));
    stretch_picture(Position_Track, played_picture(1, Position_Track.height()));
    Position_Btn.set_picture(knob_picture(Position_Btn.width(), Position_Btn.height()));
    stretch_picture(Volume_BG, track_picture(1, Volume_BG.height()));
    stretch_picture(Volume_Track, played_picture(1, Volume_Track.height()));
    Volume_Btn.set_picture(knob_picture(Volume_Btn.width(), Volume_Btn.height()));

    for (int i = 0; i < 5; ++i) {
        ntmp[i]->set_picture(speed_face(i, false, ntmp[i]->width(), ntmp[i]->height()));
        otmp[i]->set_picture(speed_face(i, true, otmp[i]->width(), otmp[i]->height()));
        ntmp[i]->hide();
        otmp[i]->hide();
        spimg[i]->assign_picture(*ntmp[i]);
    }
    mute_on.set_picture(speaker_face(true));
    mute_off.set_picture(speaker_face(false));
    mute_on.hide();
    mute_off.hide();
    Image1.hide();
    Speaker.assign_picture(mute_off);
}

void TTuviPlayerLibrary::design_alignment()
{
    for (ui::Panel* panel : { &PlayerPanel, &PPlayer, &UIPanel, &TrackPanel, &PanelVolume, &VolumeP })
        panel->set_bevel_outer(ui::bvNone);
    PlayerPanel.set_color(ui::clWhite);
    PPlayer.set_color(ui::clBlack);
    const std::pair<ui::Control*, ui::Align> aligned[] = {
        { &PlayerPanel, ui::alClient }, { &PPlayer, ui::alClient }, { &Image8, ui::alLeft },
        { &Image9, ui::alRight }, { &WPlayer, ui::alClient }, { &UIPanel, ui::alBottom },
        { &TrackPanel, ui::alClient }, { &PanelVolume, ui::alRight }, { &Image6, ui::alClient },
        { &Image5, ui::alRight }, { &Image4, ui::alLeft }, { &Image13, ui::alRight }, { &Image14, ui::alClient },
    };
    for (auto [control, align] : aligned)
        control->set_align(align);
}

void TTuviPlayerLibrary::design_labels_and_buttons()
{
    for (ui::Label* label : { &StatusCaption, &Position_Label, &DurationLabel })
        label->set_transparent(true);
    StatusCaption.set_font(label_font(ui::clWhite));
    Position_Label.set_font(label_font(ui::clWhite));
    DurationLabel.set_font(label_font(ui::clBlack));
    StatusCaption.set_caption(text::k_ready);
    Position_Label.set_caption("00:00 |");
    DurationLabel.set_caption("00:00");

    pMute.set_hint(text::k_mute_hint);
    pMute.set_show_hint(true);
    for (int i = 0; i < 5; ++i) {
        Speed[i]->set_tag(i);
        Speed[i]->set_hint(text::k_speed_hints[i]);
        Speed[i]->set_show_hint(true);
        spimg[i]->set_tag(i);
    }
}

void TTuviPlayerLibrary::connect_handlers()
{
    UIPanel.on_resize = [this] { UIPanelResize(); };
    on_key_down = [this](ui::KeyCode& key, ui::ShiftState shift) { act_on_shortcut(m_controller, key, shift); };
    m_position_bar.allows = [this](ui::TrackGesture gesture) { return Position_AreaAllows(gesture); };
    m_position_bar.on_change = [this](ui::TrackChange change, int32_t ms) { Position_AreaChange(change, ms); };
    m_volume_bar.on_change = [this](ui::TrackChange change, int32_t volume) { Volume_AreaChange(change, volume); };
    pMute.on_mouse_down = [this](ui::MouseButton, ui::ShiftState, int, int) { m_controller.ToggleMute(); };
    for (ui::MouseRegion* region : Speed)
        region->on_click = [this, region] { m_controller.SelectSpeed(region->tag()); };
    WPlayer.on_before_navigate2 = [this](const std::u16string& url) { m_controller.WPlayerBeforeNavigate2(url); };
}

void TTuviPlayerLibrary::run_in_page(const std::string& statement)
{
    browser::HtmlDocument* document = WPlayer.Document();
    if (!document)
        return;
    try {
        document->parentWindow().execScript(base::ansi_to_utf16(statement), u"JavaScript");
    } catch (const std::exception&) {
        // The page reports its own script errors; a statement it could not run changes nothing here.
    }
}

void TTuviPlayerLibrary::navigate(const std::string& address) { WPlayer.Navigate(base::ansi_to_utf16(address)); }

std::optional<RecordMode> TTuviPlayerLibrary::ask_record_mode()
{
    auto dialog = std::make_unique<TfrmRecord>(this);
    if (dialog->show_modal() != ui::mrOk)
        return std::nullopt;
    return dialog->RadioButton1.checked() ? RecordMode::RecordMp3 : RecordMode::RecordVod;
}

}
