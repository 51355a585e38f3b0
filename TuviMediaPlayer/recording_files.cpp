/*
 * Builds the folder and file names that recorded segments are saved under, and checks that a
 * lecture key can stand as a file name. recording_folder takes the chosen folder or a per-user
 * default from the environment. segment_file_stem runs check_recording_key before joining the key
 * to the start and stop marks, so a stem built here holds no separator, control byte or leading
 * dot. Failures throw base::Error, with a message saying what a good key looks like.
 */
#include "TuviMediaPlayer/recording_files.h"

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/text.h"

#include <algorithm>
#include <cstdlib>

namespace tuvi::mediaplayer {

namespace {

// File names hold at most 255 bytes; the times, a " (N)" for a name already taken and the
// extension need about 40 of them.
constexpr size_t k_max_key_bytes = 200;

std::string refused(const std::string& key, const std::string& why)
{
    return "The lecture key \"" + key + "\" cannot name a recording: " + why
        + ". Recordings are named after the key, so it must be a plain name such as LEC0001 "
          "(no / or \\, not starting with a dot, at most 200 bytes).";
}

}

const char* record_extension(RecordKind kind)
{
    return kind == RecordKind::Sound ? "mp3" : "mp4";
}

std::filesystem::path recording_folder(const std::filesystem::path& chosen)
{
    if (!chosen.empty())
        return chosen;
    // XDG_DATA_HOME counts only when it is absolute (starts with '/'); an empty or relative value
    // falls through to HOME.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::filesystem::path(data) / "tuvi" / "recordings";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tuvi" / "recordings";
    throw base::Error("Neither XDG_DATA_HOME nor HOME is set, so the player has no folder of the user's own for "
                      "recordings. Set one of them, or give the player a RecordFolder.");
}

void check_recording_key(const std::string& key)
{
    if (key.empty())
        throw base::Error(refused(key, "it is empty"));
    if (key.front() == '.')
        throw base::Error(refused(key, "it starts with a dot"));
    if (key.size() > k_max_key_bytes)
        throw base::Error(refused(key, "it is too long"));
    bool control_or_separator = std::any_of(key.begin(), key.end(), [](char c) {
        // The cast matters where char is signed; NUL falls under 0x20, while bytes of multibyte
        // UTF-8 characters are 0x80 and up, so they pass.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '/' || c == '\\';
    });
    if (control_or_separator)
        throw base::Error(refused(key, "it holds a path separator or a control character"));
}

std::string segment_file_stem(const std::string& key, int64_t start_ms, int64_t stop_ms)
{
    check_recording_key(key);
    // Negative times count as 0 and seconds truncate: 125999 ms gives "02m05s"; minutes are not
    // capped, so 3725000 ms gives "62m05s".
    auto mark = [](int64_t ms) {
        int64_t seconds = std::max<int64_t>(ms, 0) / 1000;
        return base::format("%02lldm%02llds", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    };
    return key + "_" + mark(start_ms) + "-" + mark(stop_ms);
}

std::string media_time_text(int64_t ms)
{
    int64_t seconds = std::max<int64_t>(ms, 0) / 1000;
    return base::format("%02lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
}

}
