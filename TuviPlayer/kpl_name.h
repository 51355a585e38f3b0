#pragma once

// A streaming media name, the FileName that makes Kinoplay the back end: "kpl" or "KPL", "://",
// the server address, "/", a media item number or a file path, ":", the server's port. For
// example "kpl://10.0.0.5/4711:8000" (item 4711) or "KPL://10.0.0.5/lec/a01.kpl:8000" (file
// "/lec/a01.kpl"). Pure parsing: the player controller decides what to store and send.

#include <cstdint>
#include <string>
#include <string_view>

namespace tuvi::player {

struct KplName {
    std::string server_ip;    // the first part, up to the first "/" or ":"
    std::string media;        // the second part, up to the next ":" ("/" stays in it)
    int32_t server_port { 0 };
    // The media part as a number truncated toward zero; 0 when it is not a number (a file path).
    int32_t media_item { 0 };
};

// Whether the name's first three characters are exactly "kpl" or exactly "KPL".
bool is_kpl_name(std::string_view file_name);

// The parts of a name for which is_kpl_name holds. The three characters after the marker are
// skipped unread (where the URL has "://"). Throws tuvi::base::Error when the port is not a whole
// number, when the media number does not fit 32 bits, or when the text after the marker is longer
// than 1023 characters or has more than 10 parts.
KplName parse_kpl_name(std::string_view file_name);

}
