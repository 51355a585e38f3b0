#pragma once

// Key paths as callers write them ("Software\\Microsoft\\MediaPlayer") and as the store walks them
// (a list of key names). Used by the Registry on its caller's thread.

#include "platform/registry/registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace tuvi::registry {

// The names along a path; the empty path (and a lone "\\") is the hive's root, with no names.
// One leading and one trailing backslash are allowed, so "\\Software\\X\\" names the key
// "Software\\X"; any other empty name ("a\\\\b") throws tuvi::base::Error naming the path.
std::vector<std::string> split_key_path(std::string_view path);

// The names joined with backslashes: the canonical form of a path.
std::string join_key_path(const std::vector<std::string>& names);

// The path below `parent`, in canonical form.
std::string child_key_path(std::string_view parent, std::string_view relative);

// "HKEY_CURRENT_USER\\Software\\X", for messages.
std::string full_key_name(Hive hive, std::string_view path);

}
