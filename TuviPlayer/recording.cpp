// Segment recording: the page records the sound or the video itself; the control offers the
// choice in TfrmRecord, starts and stops the page's recording functions, and keeps the mode that
// shows in the status texts and refuses seeking meanwhile.

#include "TuviPlayer/TuviPlayer.h"

#include "TuviPlayer/player_statements.h"
#include "TuviPlayer/record_dialog.h"
#include "TuviPlayer/record_texts.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/modal_result.h"

#include <memory>

namespace tuvi::player {

void TTuviPlayerLibrary::Record(const std::string& param) { StartRecording(param); }

void TTuviPlayerLibrary::RecordStop() { StopRecording(); }

void TTuviPlayerLibrary::StartRecording(const std::string& param)
{
    if (m_model.recording()) {
        ui::message_box(text::k_mp3_running, text::k_mp3_caption, ui::MessageIcon::information,
            ui::MessageButtons::ok);
        return;
    }
    auto dialog = std::make_unique<TfrmRecord>(this);
    if (dialog->show_modal() != ui::mrOk)
        return;
    if (dialog->RadioButton1.checked()) {
        ExecScript(statement::mp3_record(param));
        SetRecordMode(RecordMode::RecordMp3);
    } else {
        ExecScript(statement::vod_record(param));
        SetRecordMode(RecordMode::RecordVod);
    }
}

void TTuviPlayerLibrary::StopRecording()
{
    if (!m_model.recording())
        return;
    bool mp3 = m_model.record_mode() == RecordMode::RecordMp3;
    ui::Answer answer = ui::message_box(mp3 ? text::k_mp3_stop_question : text::k_vod_stop_question,
        mp3 ? text::k_mp3_caption : text::k_vod_caption, ui::MessageIcon::question, ui::MessageButtons::yes_no);
    if (answer != ui::Answer::yes)
        return;
    ExecScript(statement::stop_record());
    SetRecordMode(RecordMode::RecordNone);
    SetPlayStateValue(static_cast<int32_t>(m_model.play_state()));
}

}
