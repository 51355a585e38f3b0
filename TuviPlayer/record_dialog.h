#pragma once

// TfrmRecord: the modal dialog of segment recording. The learner chooses MP3 audio (RadioButton1,
// checked at first) or VOD video (RadioButton2) and confirms with BitBtn1 (modal result OK) or
// cancels with BitBtn2 (modal result Cancel); closing it otherwise cancels too. The buttons carry
// their glyphs; from the keyboard, Tab goes RadioButton1, RadioButton2, BitBtn1, BitBtn2, Enter
// confirms (BitBtn1 is the default button) and Escape cancels (BitBtn2 is the cancel button). The
// player form makes one per Record(), shows it modally and reads RadioButton1. UI thread only.

#include "platform/ui/bit_button.h"
#include "platform/ui/form.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"

namespace tuvi::player {

class TfrmRecord final : public ui::Form {
public:
    explicit TfrmRecord(ui::Component* owner);

    ui::Panel& Panel1;
    ui::Label& Label1;
    ui::Label& Label2;
    ui::Label& Label3;
    ui::Label& Label4;
    ui::RadioButton& RadioButton1;
    ui::RadioButton& RadioButton2;
    ui::BitBtn& BitBtn1;
    ui::BitBtn& BitBtn2;
    ui::GroupBox& GroupBox1;
    ui::Label& Label5;
    ui::Label& Label6;
    ui::Label& Label7;
    ui::Label& Label8;
};

}
