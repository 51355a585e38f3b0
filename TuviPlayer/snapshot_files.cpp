#include "TuviPlayer/snapshot_files.h"

#include "platform/base/error.h"
#include "platform/base/format.h"

#include <cstdlib>

namespace tuvi::player {

std::string snapshot_path(const std::string& tbm_dir, const std::string& contents_key, int32_t counter)
{
    if (contents_key.find_first_of("/\\") != std::string::npos)
        throw base::Error::from_ansi(base::format("The lecture key \"%s\" holds a \"/\" or \"\\\"; a bookmark picture is named "
                                       "after the key inside the bookmark folder, so the key must be a plain name. "
                                       "Give the player control a ContentsKey without them.",
            contents_key.c_str()));
    return base::format("%s/temp/%s_%03d.jpg", tbm_dir.c_str(), contents_key.c_str(), counter);
}

std::filesystem::path temporary_bitmap_path()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::filesystem::path folder;
    if (cache && *cache)
        folder = cache;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::filesystem::path(home) / ".cache";
    else
        throw base::Error("Neither XDG_CACHE_HOME nor HOME is set, so the player control has no folder of the "
                          "user's own for its temporary bitmap. Set one of them.");
    return folder / "tuvi" / "Check.bmp";
}

}
