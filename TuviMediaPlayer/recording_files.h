#pragma once

// Where recorded segments go and what they are called:
//
//   FOLDER/KEY_MMmSSs-MMmSSs.mp3     the sound of a segment (MMmSSs its start and stop, media time)
//   FOLDER/KEY_MMmSSs-MMmSSs.mp4     its video and sound
//
// FOLDER is the one the page chose (the player's RecordFolder), else the user's own
// $XDG_DATA_HOME/tuvi/recordings (default ~/.local/share/tuvi/recordings). KEY is the lecture's
// key (the player control's ContentsKey), which must be a plain name. Pure path arithmetic; texts
// are UTF-8, messages code page 949.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tuvi::mediaplayer {

enum class RecordKind { Sound, Video };

// "mp3" or "mp4".
const char* record_extension(RecordKind kind);

// The folder chosen, else the user's default. Throws tuvi::base::Error when neither
// XDG_DATA_HOME nor HOME says where the user's files are.
std::filesystem::path recording_folder(const std::filesystem::path& chosen);

// Throws tuvi::base::Error, saying what a good key looks like, for a key that cannot name a file
// of its own in the folder: empty, "." or "..", hidden (a leading "."), holding a path separator,
// NUL or another control character, or too long for a file name.
void check_recording_key(const std::string& key);

// KEY_MMmSSs-MMmSSs, the times in whole seconds (minutes run past 59 for long lectures). Checks
// the key first.
std::string segment_file_stem(const std::string& key, int64_t start_ms, int64_t stop_ms);

// "MM:SS" of a media time, as the statuses show it.
std::string media_time_text(int64_t ms);

}
