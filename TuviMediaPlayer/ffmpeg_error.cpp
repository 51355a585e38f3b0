/*
 * Turns FFmpeg error codes into base::Error messages naming the action, the file if any, and
 * FFmpeg's reason.
 */
#include "TuviMediaPlayer/ffmpeg_error.h"

#include "platform/base/error.h"
#include "platform/base/file_bytes.h"

extern "C" {
#include <libavutil/error.h>
}

namespace tuvi::mediaplayer {

std::string media_error_text(int av_error)
{
    // AV_ERROR_MAX_STRING_SIZE is FFmpeg's bound for these texts, and the zero fill keeps the
    // string terminated.
    char reason[AV_ERROR_MAX_STRING_SIZE] {};
    av_strerror(av_error, reason, sizeof reason);
    return reason;
}

void throw_media_error(const std::string& action, const std::filesystem::path& file, int av_error)
{
    // The message reads as the action, the file as path_for_message renders it, a colon and
    // FFmpeg's reason.
    throw base::Error(action + " " + base::path_for_message(file) + ": " + media_error_text(av_error));
}

void throw_media_error(const std::string& action, int av_error)
{
    throw base::Error(action + ": " + media_error_text(av_error));
}

}
