#include "TuviNewBookmark/bookmark_paths.h"

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/text.h"

#include <algorithm>
#include <system_error>

namespace tuvi::bookmark {

void check_bookmark_folder(std::string_view tbm_dir)
{
    if (tbm_dir.empty())
        throw base::Error("TBMDir is empty: set it to the folder that keeps this lecture's bookmarks before "
                          "saving, loading or adding bookmarks.");
}

std::string bookmark_file_path(const std::string& tbm_dir, const std::string& media_id)
{
    check_bookmark_folder(tbm_dir);
    return base::format("%s/onlinebm_%s.tbm", tbm_dir.c_str(), media_id.c_str());
}

std::string temp_folder_path(const std::string& tbm_dir) { return base::format("%s/temp", tbm_dir.c_str()); }

std::string temp_picture_path(const std::string& tbm_dir, int position)
{
    return base::format("%s/temp/onlineimage%d.jpg", tbm_dir.c_str(), position);
}

std::string temp_text_path(const std::string& tbm_dir) { return base::format("%s/temp/onlinebm.txt", tbm_dir.c_str()); }

std::filesystem::path file_system_path(std::string_view ansi_path) { return base::ansi_to_utf8(ansi_path); }

void create_missing_folders(std::string_view ansi_path)
{
    // An absolute path keeps its root: here it is the leading separator, not a drive letter.
    std::string prefix = ansi_path.starts_with('/') ? "/" : "";
    size_t at = 0;
    while (at < ansi_path.size()) {
        size_t end = std::min(ansi_path.find('/', at), ansi_path.size());
        if (end > at) {
            if (!prefix.empty() && !prefix.ends_with('/'))
                prefix += '/';
            prefix += ansi_path.substr(at, end - at);
            std::filesystem::path folder = file_system_path(prefix);
            std::error_code ignored;
            if (!std::filesystem::is_directory(folder, ignored))
                std::filesystem::create_directory(folder, ignored);
        }
        at = end + 1;
    }
}

void check_media_id(std::string_view media_id)
{
    constexpr std::string_view separators_and_nul("/\\\0", 3);
    bool leads_elsewhere = media_id == "." || media_id == ".."
        || media_id.find_first_of(separators_and_nul) != std::string_view::npos;
    if (leads_elsewhere)
        throw base::Error::from_ansi("MediaID \"" + std::string(media_id)
            + "\" cannot be part of a bookmark file name: use an identifier without / or \\ that is not . or ..");
}

}
