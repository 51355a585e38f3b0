#pragma once

// Whole-file reads and writes by UTF-8 path, for every reader and writer of files (pages,
// pictures, bookmark files). Failures throw tuvi::base::Error naming the file and the reason.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tuvi::base {

// What a reader that states no size of its own reads at the most.
inline constexpr size_t k_default_max_file_bytes = size_t(256) << 20;

// Every byte of a regular file of at most max_bytes. Anything else is refused without waiting: a
// folder, a device or a pipe (a pipe nobody writes to would block the reader forever, a device
// like /dev/zero never ends), and a file larger than max_bytes, which a reader states for what it
// reads.
std::vector<uint8_t> read_file_bytes(const std::filesystem::path& file, size_t max_bytes = k_default_max_file_bytes);

// Creates the file or replaces what it held.
void write_file_bytes(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// Replaces the file with the bytes as one step: they go to a new, nameless file in the same folder,
// which is flushed to the disk and only then given the file's name. A failure, or a crash or kill
// on the way, leaves the old file and nothing else (on a file system without nameless files, the
// new file has a "NAME.saving-*" name while it is written, which a kill may leave behind). The new
// file keeps the old one's permissions. A name that stands for something other than a regular file
// (a folder, a device) is refused, never replaced.
void replace_file_bytes(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// The path as a message may show it: in code page 949, like every message.
std::string path_for_message(const std::filesystem::path& file);

}
