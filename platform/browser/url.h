#pragma once

// The address of a page or of a script it loads: a file:// or http(s):// URL, split into the
// parts a page sees through `location`. Texts are UTF-8; the path keeps its percent escapes
// (a file path is escaped on the way in and unescaped by file_path()).
//
// parse_address() takes what a user or a control hands Navigate: an absolute URL, or a file path
// (absolute, or relative to the working directory) with an optional ?query and #fragment that
// stay the page's own. resolve() finds what a page's src attribute names. Any thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace tuvi::browser {

struct Url {
    std::string scheme; // lower case: "file", "http" or "https"
    std::string authority; // host[:port]; empty for file URLs
    std::string path; // begins with '/'
    std::string query; // with its '?', or empty
    std::string fragment; // with its '#', or empty

    std::string href() const;
    std::string protocol() const { return scheme + ":"; }
    bool is_file() const { return scheme == "file"; }
    // The file a file URL names.
    std::filesystem::path file_path() const;
    // How reports name the page: the file path for a file URL, else the URL without its query.
    std::string display_name() const;
};

// Throws tuvi::base::Error for an empty address or a scheme other than file, http and https.
Url parse_address(std::string_view address);

// The URL `reference` names when it appears in the page at `base`.
Url resolve(const Url& base, std::string_view reference);

}
