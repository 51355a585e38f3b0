#include "TuviPlayer/player_statements.h"

#include "TuviPlayer/script_text.h"

#include <algorithm>

namespace tuvi::player::statement {

namespace {

std::string either(BackEnd back_end, std::string kinoplay, std::string wmp)
{
    return back_end == BackEnd::BackEndWmp ? std::move(wmp) : std::move(kinoplay);
}

std::string single_quoted(std::string_view text) { return "'" + escaped_for_literal(text, '\'') + "'"; }

}

std::string play(BackEnd back_end) { return either(back_end, "Kinoplay.PlayPause(0);", "WMPPlayer.Play();"); }

std::string pause(BackEnd back_end) { return either(back_end, "Kinoplay.PlayPause(0);", "WMPPlayer.Pause();"); }

std::string stop(BackEnd back_end)
{
    return either(back_end, "Kinoplay.Stop();\r\nsetSpeed(0);", "WMPPlayer.Stop();\r\nsetSpeed(0);");
}

std::string toggle_full_screen(BackEnd back_end)
{
    return either(back_end, "Kinoplay.ToggleFullScreen();", "WMPPlayer.DisplaySize = 3;");
}

std::string toggle_caption() { return "ToggleCaption();"; }

std::string mute(BackEnd back_end, int32_t mute)
{
    return either(back_end, "Kinoplay.ToggleMute();", "WMPPlayer.Mute=" + std::to_string(mute) + ";");
}

std::string caption_file(BackEnd back_end, std::string_view url)
{
    std::string literal = quoted_literal(url);
    return either(back_end, "Kinoplay.WebScriptURL=" + literal + ";", "WMPPlayer.SAMIFileName=" + literal + ";");
}

std::string media(const PlayerModel& model)
{
    if (model.back_end() == BackEnd::BackEndWmp)
        return "WMPPlayer.FileName=" + quoted_literal(model.file_name()) + ";";
    std::string server = "Kinoplay.ServerIP=" + quoted_literal(model.server_ip()) + ";\r\nKinoplay.ServerPort="
        + std::to_string(model.server_port()) + ";\r\n";
    if (model.back_end() == BackEnd::BackEndKinoplayItem)
        return server + "Kinoplay.MediaItem=" + std::to_string(model.media_item()) + ";";
    return server + "Kinoplay.AccessMode=4;\r\nKinoplay.MediaFile=" + quoted_literal(model.file_name()) + ";";
}

std::string seek(BackEnd back_end, int32_t position_ms)
{
    return either(back_end, "Kinoplay.SetPosition(" + std::to_string(position_ms) + ");",
        "WMPPlayer.CurrentPosition=" + std::to_string(position_ms / 1000) + ";");
}

std::string position(BackEnd back_end, int32_t position_ms)
{
    return either(back_end, "Kinoplay.SetPosition(" + std::to_string(position_ms) + ");\r\nsetSpeed(playSpeed);",
        "WMPPlayer.CurrentPosition=" + std::to_string(position_ms / 1000) + ";");
}

std::string volume(BackEnd back_end, int32_t stored_volume, int32_t requested_volume)
{
    constexpr int64_t full = PlayerModel::k_full_volume;
    int64_t level = (std::min<int64_t>(requested_volume, full) - full) / 2;
    return either(back_end, "Kinoplay.SetVolume(" + std::to_string(stored_volume / 100) + ");",
        "WMPPlayer.Volume=" + std::to_string(level) + ";");
}

std::string speed(int32_t index) { return "setSpeed(" + std::to_string(index) + ");"; }

std::string speed(double rate) { return "setSpeed(" + real_text(rate) + ");"; }

std::string scan_speed(double rate) { return "setScanSpeed(" + real_text(rate) + ");"; }

std::vector<std::string> init(const PlayerModel& model)
{
    if (model.back_end() == BackEnd::BackEndWmp)
        return { "InitPlayFile(" + single_quoted(model.file_name()) + "," + single_quoted(model.sami_file_name())
            + ");" };
    return {
        "Kinoplay.WebScriptURL=" + quoted_literal(model.sami_file_name()) + ";\r\n"
            + "Kinoplay.ServerIP=" + quoted_literal(model.server_ip()) + ";\r\n"
            + "Kinoplay.ServerPort=" + std::to_string(model.server_port()) + ";\r\n"
            + "initBookmark(" + quoted_literal(model.contents_key()) + ");\r\n"
            + "Kinoplay.MediaFile=" + quoted_literal(model.file_name()) + ";",
        "Kinoplay.PlayPause(0);",
    };
}

std::string bookmark() { return "Kinoplay.Bookmark();NETOP.SendEvent('403', 'bookmark');"; }

std::string mp3_record(std::string_view param) { return "MP3Record(" + single_quoted(param) + ");"; }

std::string vod_record(std::string_view param) { return "VODRecord(" + single_quoted(param) + ");"; }

std::string stop_record() { return "StopRecord();"; }

}
