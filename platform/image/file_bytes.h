#pragma once

// Whole-file reads and writes for the picture coders, by UTF-8 path. Failures throw
// tuvi::base::Error naming the file and the system's reason.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tuvi::image {

std::vector<uint8_t> read_file_bytes(const std::filesystem::path& file);

// Creates the file or replaces what it held.
void write_file_bytes(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// The path as a message may show it: in code page 949, like every message.
std::string path_for_message(const std::filesystem::path& file);

}
