#pragma once

// FFmpeg's error codes as the messages a user reads: what failed, on which file, and why.

#include <filesystem>
#include <string>

namespace tuvi::mediaplayer {

[[noreturn]] void throw_media_error(const std::string& action, const std::filesystem::path& file, int av_error);

}
