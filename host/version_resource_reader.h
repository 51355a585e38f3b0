#pragma once

// Reads the version resource of a library file (platform/base/version_resource.h) from its ELF
// section, without loading the library, as the platform reads version resources from files.
// Every read is bounded by the file's real size. Main thread of the about verb.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tuvi::host {

using VersionEntries = std::vector<std::pair<std::string, std::string>>;

// The resource's entries in their order; empty when the file has none. Throws tuvi::base::Error
// naming the file when it cannot be read or is no 64-bit little-endian ELF file.
VersionEntries read_version_resource(const std::filesystem::path& library);

}
