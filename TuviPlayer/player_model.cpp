/*
 * Keeps the model's rules: a media name chooses the back end and, for streamed names, the server
 * and media; each clamp stores the value it returns; a play state maps to a status text with any
 * recording suffix.
 */
#include "TuviPlayer/player_model.h"

#include "TuviPlayer/kpl_name.h"
#include "TuviPlayer/player_texts.h"

#include <algorithm>

namespace tuvi::player {

void PlayerModel::select_media(std::string file_name)
{
    // A non-streamed name is kept whole; the server address, port and item from an earlier
    // streamed name stay as they were.
    if (!is_kpl_name(file_name)) {
        m_file_name = std::move(file_name);
        m_back_end = BackEnd::BackEndWmp;
        return;
    }
    // A parse failure throws here, before any member is assigned.
    KplName kpl = parse_kpl_name(file_name);
    m_server_ip = kpl.server_ip;
    m_server_port = kpl.server_port;
    // A non-zero item number keeps the full name; otherwise the name becomes the media path, for
    // example "a.wmv" gives "/a.wmv", and the stored item number is left unchanged.
    if (kpl.media_item != 0) {
        m_back_end = BackEnd::BackEndKinoplayItem;
        m_media_item = kpl.media_item;
        m_file_name = std::move(file_name);
    } else {
        m_back_end = BackEnd::BackEndKinoplayFile;
        m_file_name = "/" + kpl.media;
    }
}

bool PlayerModel::can_stop() const
{
    return m_play_state != PlayState::NotStarted && m_play_state != PlayState::Ready
        && m_play_state != PlayState::Stopped;
}

bool PlayerModel::shows_picture() const
{
    return m_play_state == PlayState::Playing || m_play_state == PlayState::Paused
        || m_play_state == PlayState::PausedToo;
}

int32_t PlayerModel::clamp_position(int32_t position_ms)
{
    // Until a duration is reported the default of 1 turns any positive position into 1; a negative
    // one becomes 0.
    m_current_position = position_ms < 0 ? 0 : position_ms > m_duration ? m_duration : position_ms;
    return m_current_position;
}

int32_t PlayerModel::clamp_volume(int32_t volume)
{
    // std::clamp needs 0 <= m_max_volume, which k_full_volume satisfies.
    m_volume = std::clamp(volume, 0, m_max_volume);
    return m_volume;
}

std::string PlayerModel::status_text(PlayState state) const
{
    const char* text = nullptr;
    switch (state) {
    case PlayState::Playing:
        text = text::k_playing;
        break;
    case PlayState::Paused:
    case PlayState::PausedToo:
        text = text::k_paused;
        break;
    case PlayState::Stopped:
        // A stop returns at once, so no recording suffix is appended.
        return text::k_stopped;
    case PlayState::Seeking:
    case PlayState::SeekingToo:
        text = text::k_seeking;
        break;
    default:
        return "";
    }
    // A running recording appends its suffix to playing, paused and seeking texts.
    switch (m_record_mode) {
    case RecordMode::RecordMp3:
        return std::string(text) + text::k_recording_mp3;
    case RecordMode::RecordVod:
        return std::string(text) + text::k_recording_vod;
    default:
        return text;
    }
}

}
