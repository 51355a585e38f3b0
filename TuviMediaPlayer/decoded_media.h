#pragma once

// What the decoder hands to playback: pictures and sound with their media times. Plain values, so
// the clock, the screen and the audio graph need nothing of FFmpeg.

#include <cstdint>
#include <vector>

namespace tuvi::mediaplayer {

// One decoded picture: rows top-down, 3 bytes per pixel in red, green, blue order (the layout of
// image::Bitmap, so a picture becomes a bitmap without a copy), no padding between rows.
struct VideoFrame {
    int64_t time_ms { 0 };
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> rgb;
};

// Decoded sound: 16-bit samples, channels interleaved, at the stream's sample rate.
struct AudioChunk {
    int64_t time_ms { 0 };
    std::vector<int16_t> samples;
};

struct AudioFormat {
    // Every sample the player decodes and plays is 16-bit.
    static constexpr int bits_per_sample = 16;

    int sample_rate { 0 };
    // 1 or 2: sources with more channels are mixed down, since the speed filter stretches at most two.
    int channels { 0 };
};

}
