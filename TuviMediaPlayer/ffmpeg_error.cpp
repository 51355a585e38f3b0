#include "TuviMediaPlayer/ffmpeg_error.h"

#include "platform/base/error.h"
#include "platform/base/file_bytes.h"

extern "C" {
#include <libavutil/error.h>
}

namespace tuvi::mediaplayer {

void throw_media_error(const std::string& action, const std::filesystem::path& file, int av_error)
{
    char reason[AV_ERROR_MAX_STRING_SIZE] {};
    av_strerror(av_error, reason, sizeof reason);
    throw base::Error(action + " " + base::path_for_message(file) + ": " + reason);
}

}
