#pragma once

// Whole-file reads and writes by UTF-8 path, for every reader and writer of files (pictures,
// bookmark files). Failures throw tuvi::base::Error naming the file and the system's reason.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tuvi::base {

std::vector<uint8_t> read_file_bytes(const std::filesystem::path& file);

// Creates the file or replaces what it held.
void write_file_bytes(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// Replaces the file with the bytes as one step: they go to a new file in the same folder, which is
// flushed to the disk and then takes the file's name. A failure, or a crash on the way, leaves the
// file as it was and no new file behind (a crash may leave a "NAME.saving-*" file nobody reads).
void replace_file_bytes(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// The path as a message may show it: in code page 949, like every message.
std::string path_for_message(const std::filesystem::path& file);

}
