#pragma once

// Turns decoded pictures of any pixel format into VideoFrame's red-green-blue rows, at the
// picture's own size. Keeps its scaler between pictures, since building one per frame costs more
// than the conversion. Decoding thread only.

#include "TuviMediaPlayer/decoded_media.h"

struct AVFrame;
struct SwsContext;

namespace tuvi::mediaplayer {

class PictureConverter {
public:
    PictureConverter() = default;
    ~PictureConverter();
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    VideoFrame convert(const AVFrame& frame, int64_t time_ms);

private:
    SwsContext* m_scaler { nullptr };
};

}
