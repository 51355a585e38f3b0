#pragma once

// Where picture bookmarks go: the numbered JPEG of a capture in the bookmark folder's "temp"
// folder, and the per-user temporary bitmap of the last picture taken from the shared frame block.
// Pure path arithmetic; texts are code page 949.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tuvi::player {

// TBMDir/temp/KEY_NNN.jpg, NNN the counter with at least three digits ("_001", "_1000"). Throws
// tuvi::base::Error for a key holding "/" or "\", which could name a file outside that folder.
std::string snapshot_path(const std::string& tbm_dir, const std::string& contents_key, int32_t counter);

// $XDG_CACHE_HOME/tuvi/Check.bmp (default ~/.cache/tuvi/Check.bmp): the user's own, never a
// shared path another user could plant a file at.
std::filesystem::path temporary_bitmap_path();

}
