#include "TuviPlayer/record_dialog.h"

#include "TuviPlayer/form_placement.h"
#include "TuviPlayer/player_texts.h"
#include "TuviPlayer/record_glyphs.h"
#include "TuviPlayer/record_texts.h"

#include "platform/ui/modal_result.h"

#include <type_traits>

namespace tuvi::player {

namespace {

// A part with its caption; labels keep the design's size, whatever their font measures.
template <class T>
T& place_captioned(ui::Component& form, ui::Control& parent, const char* name, Box box, const char* caption)
{
    T& part = place<T>(form, parent, name, box);
    if constexpr (std::is_same_v<T, ui::Label>)
        part.set_auto_size(false);
    part.set_caption(caption);
    part.set_bounds(box.left, box.top, box.width, box.height);
    return part;
}

constexpr Box k_form { 320, 138, 413, 359 };
constexpr int k_font_height = -12;
// The tab order of the design: the two choices, then 확인 and 취소.
constexpr int k_tab_radio1 = 0;
constexpr int k_tab_radio2 = 1;
constexpr int k_tab_ok = 2;
constexpr int k_tab_cancel = 3;

}

TfrmRecord::TfrmRecord(ui::Component* owner)
    : ui::Form(owner)
    , Panel1(ui::create<ui::Panel>(*this))
    , Label1(place_captioned<ui::Label>(*this, Panel1, "Label1", { 16, 16, 335, 12 }, text::k_record_label1))
    , Label2(place_captioned<ui::Label>(*this, Panel1, "Label2", { 16, 32, 108, 12 }, text::k_record_label2))
    , Label3(place_captioned<ui::Label>(*this, Panel1, "Label3", { 16, 56, 354, 12 }, text::k_record_label3))
    , Label4(place_captioned<ui::Label>(*this, Panel1, "Label4", { 16, 80, 252, 12 }, text::k_record_label4))
    , RadioButton1(
          place_captioned<ui::RadioButton>(*this, Panel1, "RadioButton1", { 40, 120, 161, 17 }, text::k_record_mp3))
    , RadioButton2(
          place_captioned<ui::RadioButton>(*this, Panel1, "RadioButton2", { 224, 120, 113, 17 }, text::k_record_vod))
    , BitBtn1(place_captioned<ui::BitBtn>(*this, Panel1, "BitBtn1", { 112, 168, 75, 25 }, text::k_record_ok))
    , BitBtn2(place_captioned<ui::BitBtn>(*this, Panel1, "BitBtn2", { 216, 168, 75, 25 }, text::k_record_cancel))
    , GroupBox1(place_captioned<ui::GroupBox>(*this, Panel1, "GroupBox1", { 16, 208, 377, 105 }, text::k_record_notice))
    , Label5(place_captioned<ui::Label>(*this, GroupBox1, "Label5", { 24, 24, 310, 12 }, text::k_record_label5))
    , Label6(place_captioned<ui::Label>(*this, GroupBox1, "Label6", { 24, 40, 212, 12 }, text::k_record_label6))
    , Label7(place_captioned<ui::Label>(*this, GroupBox1, "Label7", { 24, 64, 348, 12 }, text::k_record_label7))
    , Label8(place_captioned<ui::Label>(*this, GroupBox1, "Label8", { 24, 80, 292, 12 }, text::k_record_label8))
{
    set_name("frmRecord");
    set_caption(text::k_caption);
    set_bounds(k_form.left, k_form.top, k_form.width, k_form.height);
    ui::Font font;
    font.set_name(text::k_record_font);
    font.set_height(k_font_height);
    font.set_charset(ui::HANGEUL_CHARSET);
    set_font(font);

    Panel1.set_name("Panel1");
    Panel1.set_parent(this);
    Panel1.set_bevel_outer(ui::bvNone);
    Panel1.set_align(ui::alClient);

    RadioButton1.set_checked(true);
    RadioButton1.set_tab_order(k_tab_radio1);
    RadioButton2.set_tab_order(k_tab_radio2);
    BitBtn1.set_tab_order(k_tab_ok);
    BitBtn2.set_tab_order(k_tab_cancel);
    BitBtn1.set_modal_result(ui::mrOk);
    BitBtn1.set_default(true);
    BitBtn1.set_glyph(ok_glyph());
    BitBtn1.set_num_glyphs(2);
    BitBtn2.set_modal_result(ui::mrCancel);
    BitBtn2.set_cancel(true);
    BitBtn2.set_glyph(cancel_glyph());
    BitBtn2.set_num_glyphs(2);
    finish_create();
}

}
