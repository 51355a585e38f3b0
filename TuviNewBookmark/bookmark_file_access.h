#pragma once

// Whole-file reads and writes for the bookmark control. Reading and writing the temporary files
// report failure by their result, since the control passes over a file it cannot use; replacing
// the bookmark file throws, since losing a save is the learner's business.
// UI thread, with the control.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace tuvi::bookmark {

// Every byte of the file; nothing when it cannot be opened or read (missing, no right, not a
// regular file, or larger than max_bytes).
std::optional<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& file, size_t max_bytes);

// Creates the file or empties it, then writes the bytes. False when that fails; the file may
// then hold part of them.
bool write_whole_file(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// Replaces the file with the bytes as one step: they go to a new file in the same folder, which
// then takes the file's name. A failure, or a crash on the way, leaves the file as it was.
// Throws tuvi::base::Error naming the file and the reason.
void replace_file(const std::filesystem::path& file, std::span<const uint8_t> bytes);

}
