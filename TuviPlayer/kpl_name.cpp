/*
 * Splits a streaming media name into its server, media part and port, and reads the media part as
 * an item number when it is one. parse_kpl_name skips the marker and the three characters after
 * it, limits the length of the rest and splits it with split_parts. It then converts the port and
 * the media number, throwing base::Error when a limit or a conversion fails.
 */
#include "TuviPlayer/kpl_name.h"

#include "contracts/number_text.h"
#include "platform/base/error.h"
#include "platform/base/format.h"

#include <optional>
#include <vector>

namespace tuvi::player {

using contracts::parse_integer;
using contracts::parse_real;
using contracts::truncate_to_int32;

namespace {

constexpr size_t k_marker_size = 3;   // "kpl"
constexpr size_t k_scheme_rest = 3;   // "://"
constexpr size_t k_longest_rest = 1023;
constexpr size_t k_most_parts = 10;

// While the first part is filled either "/" or ":" ends it; every later part ends only at ":".
std::vector<std::string> split_parts(std::string_view text)
{
    // The vector starts with one empty part, so "a/b:c" gives "a", "b", "c", and "a/b/c:d" gives
    // "a", "b/c", "d". A trailing ":" adds an empty part.
    std::vector<std::string> parts(1);
    for (char c : text) {
        bool ends_part = c == ':' || (c == '/' && parts.size() == 1);
        if (ends_part)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

}

bool is_kpl_name(std::string_view file_name)
{
    std::string_view marker = file_name.substr(0, k_marker_size);
    return marker == "kpl" || marker == "KPL";
}

KplName parse_kpl_name(std::string_view file_name)
{
    // std::min keeps substr from throwing on a name shorter than the marker; such a name leaves an
    // empty rest.
    std::string_view rest = file_name.substr(std::min(file_name.size(), k_marker_size));
    if (rest.size() > k_longest_rest)
        throw base::Error(base::format("The streaming media name is %zu characters long; at most %zu may "
                                       "follow its \"kpl\" (kpl://server/item:port).",
            file_name.size(), k_longest_rest));
    std::vector<std::string> parts = split_parts(rest.substr(std::min(rest.size(), k_scheme_rest)));
    if (parts.size() > k_most_parts)
        throw base::Error::from_ansi(base::format("The streaming media name %s has %zu parts; at most %zu are "
                                       "allowed (kpl://server/item:port).",
            quoted(file_name).c_str(), parts.size(), k_most_parts));
    // Padding to three parts lets a name with no "/" or ":" reach the port check with empty parts,
    // so indexing parts[2] stays in range.
    parts.resize(std::max(parts.size(), size_t(3)));

    KplName name;
    name.server_ip = parts[0];
    name.media = parts[1];
    std::optional<int32_t> port = parse_integer(parts[2]);
    if (!port)
        throw base::Error::from_ansi(base::format("The streaming media name %s needs the server's port as a whole "
                                       "number after the media part (kpl://server/item:port), not \"%s\".",
            quoted(file_name).c_str(), parts[2].c_str()));
    name.server_port = *port;
    // Only a media part that reads as a number sets media_item: "4711" gives 4711, while a path
    // such as "lec/a01.kpl" leaves it at 0.
    if (std::optional<double> number = parse_real(name.media)) {
        std::optional<int32_t> item = truncate_to_int32(*number);
        if (!item)
            throw base::Error::from_ansi(base::format("The media item %s of the streaming media name %s is too large "
                                           "for a media item number.",
                name.media.c_str(), quoted(file_name).c_str()));
        name.media_item = *item;
    }
    return name;
}

}
