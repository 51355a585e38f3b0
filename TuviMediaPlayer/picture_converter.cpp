/*
 * Converts each decoded frame to packed RGB24 at its own size. sws_getCachedContext reuses the
 * scaler while the format and size stay the same and builds a new one when they change; the
 * destructor frees whichever is held.
 */
#include "TuviMediaPlayer/picture_converter.h"

#include "platform/base/error.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace tuvi::mediaplayer {

PictureConverter::~PictureConverter()
{
    sws_freeContext(m_scaler);
}

VideoFrame PictureConverter::convert(const AVFrame& frame, int64_t time_ms)
{
    auto format = static_cast<AVPixelFormat>(frame.format);
    // Source and destination sizes are equal, so only the pixel format changes, not the scale.
    m_scaler = sws_getCachedContext(m_scaler, frame.width, frame.height, format, frame.width, frame.height,
                                    AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        throw base::Error("cannot convert the video's pixel format " + std::to_string(frame.format));
    VideoFrame picture { time_ms, frame.width, frame.height, {} };
    // Rows are packed with no padding, three bytes per pixel: a 640 x 480 picture takes 921600
    // bytes.
    picture.rgb.resize(static_cast<size_t>(frame.width) * frame.height * 3);
    uint8_t* rows[1] = { picture.rgb.data() };
    int stride[1] = { frame.width * 3 };
    sws_scale(m_scaler, frame.data, frame.linesize, 0, frame.height, rows, stride);
    return picture;
}

}
