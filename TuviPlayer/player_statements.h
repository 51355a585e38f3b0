#pragma once

// The statements the player control runs in its page, each written once here for both media
// player objects: Kinoplay (the streaming player) and WMPPlayer. Text values go in as JavaScript
// string literals (script_text.h), so a value can never end a statement early; ordinary values
// give the statements the page expects. Numbers are plain decimal integers, rates real numbers
// with at most 15 significant digits. Texts are code page 949.

#include "TuviPlayer/player_model.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tuvi::player::statement {

std::string play(BackEnd back_end);
// Kinoplay has one toggle for play and pause; the controller's state guards keep a second Play from
// pausing.
std::string pause(BackEnd back_end);
std::string stop(BackEnd back_end);
std::string toggle_full_screen(BackEnd back_end);
std::string toggle_caption();
std::string mute(BackEnd back_end, int32_t mute);
std::string caption_file(BackEnd back_end, std::string_view url);
// What a new media name tells the page: the streaming server and item or file, or WMPPlayer's file.
std::string media(const PlayerModel& model);
// A seek from the position bar or SetPosition.
std::string seek(BackEnd back_end, int32_t position_ms);
// A write of the CurrentPosition property: Kinoplay also restores the page's speed after it.
std::string position(BackEnd back_end, int32_t position_ms);
// Kinoplay takes the stored volume on 0..100; WMPPlayer -5000..0 from the volume asked for.
std::string volume(BackEnd back_end, int32_t stored_volume, int32_t requested_volume);
std::string speed(int32_t index);
std::string speed(double rate);
std::string scan_speed(double rate);
// What the page is told each time its event sender connects, in order.
std::vector<std::string> init(const PlayerModel& model);
// Kinoplay places its frame in the shared frame block, and the page's sender reports it as 403.
std::string bookmark();
std::string mp3_record(std::string_view param);
std::string vod_record(std::string_view param);
std::string stop_record();

}
