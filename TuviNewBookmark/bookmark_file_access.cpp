#include "TuviNewBookmark/bookmark_file_access.h"

#include "platform/base/error.h"
#include "platform/base/file_bytes.h"

namespace tuvi::bookmark {

std::optional<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& file, size_t max_bytes)
{
    try {
        return base::read_file_bytes(file, max_bytes);
    } catch (const base::Error&) {
        return std::nullopt;
    }
}

bool write_whole_file(const std::filesystem::path& file, std::span<const uint8_t> bytes)
{
    try {
        base::write_file_bytes(file, bytes);
        return true;
    } catch (const base::Error&) {
        return false;
    }
}

void replace_file(const std::filesystem::path& file, std::span<const uint8_t> bytes)
{
    try {
        base::replace_file_bytes(file, bytes);
    } catch (const base::Error& error) {
        throw base::Error("The bookmark file cannot be written (" + error.utf8()
            + "); check that its folder exists, can be written to and has room.");
    }
}

}
