#pragma once

// FFmpeg's error codes as the messages a user reads: what failed, on which file, and why.

#include <filesystem>
#include <string>

namespace tuvi::mediaplayer {

// FFmpeg's text for the error code.
std::string media_error_text(int av_error);

[[noreturn]] void throw_media_error(const std::string& action, const std::filesystem::path& file, int av_error);
// For what concerns no file of the user's: "ACTION: REASON".
[[noreturn]] void throw_media_error(const std::string& action, int av_error);

}
