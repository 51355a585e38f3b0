#pragma once

// Where a media name the page gives leads, before anything is opened: a local file (a path,
// relative or absolute, colons and all, or a file: URL with its percent escapes decoded) or a
// lecture server's http/https URL. Every other scheme (udp, tcp, rtmp, pipes, ...) is refused, and
// a local name must be a regular file, so that a name never makes the player listen, wait on a
// pipe or read a device. Also the lecture server's addresses for ServerIP, ServerPort and
// MediaFile or MediaItem. Pure functions, any thread.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tuvi::mediaplayer {

struct MediaLocation {
    // What FFmpeg opens: "file:" and the absolute path for a local file (so that a colon in the
    // name never reads as a protocol), or the URL as given for a server.
    std::string url;
    // True for http and https: reads may stall, and the player says it is buffering.
    bool remote { false };
};

// Throws tuvi::base::Error saying why the name cannot be played.
MediaLocation locate_media(const std::string& name);

// The name that opens the located media again through locate_media, and names it where it is kept
// (the resume positions): a local file's absolute path as it is (never percent-decoded again), a
// server's URL.
std::string media_key(const MediaLocation& location);

// The lecture server's address of a file: http://HOST:PORT/PATH, with every byte of the path
// outside the unreserved characters and "/" percent-encoded. The host is a name or IPv4 address
// (letters, digits, "." and "-"), or an IPv6 address in brackets; throws tuvi::base::Error for
// anything else, and for a port outside 1..65535.
std::string server_file_url(const std::string& host, int32_t port, const std::string& path);

// The lecture server's address of item N: http://HOST:PORT/items/N.mp4.
std::string server_item_url(const std::string& host, int32_t port, int32_t item);

// A streaming name as the player control writes it for an item ("kpl://SERVER/4711:8000"): the
// item number, or 0 when the name is not of that form.
int32_t streaming_name_item(const std::string& name);

// The path a streaming name names ("kpl://SERVER/lec/a01.kpl:8000" gives "/lec/a01.kpl"); the name
// itself when it is not a streaming name.
std::string streaming_name_path(const std::string& name);

}
