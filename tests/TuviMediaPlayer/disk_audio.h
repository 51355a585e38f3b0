#pragma once

// The player's sound in a test: SDL's disk driver writes what it plays to a file instead of a
// sound device, with no delay between buffers, so the test hears it as fast as SDL's audio thread
// runs. Set before the audio device opens.

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tuvi::test {

inline void play_sound_into(const std::filesystem::path& file)
{
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
}

// The first `count` 16-bit samples the device played after its leading silence, as soon as SDL's
// audio thread has written them to `file`; fewer when it has not within a few seconds. The file is
// read as it grows: the driver writes silence without pause while nothing is queued.
inline std::vector<int16_t> heard_after_silence(const std::filesystem::path& file, std::size_t count)
{
    constexpr int k_longest_wait_ms = 5000;
    std::ifstream played(file, std::ios::binary);
    std::vector<int16_t> heard;
    std::vector<int16_t> read(4096);
    for (int waited = 0; heard.size() < count && waited <= k_longest_wait_ms;) {
        played.read(reinterpret_cast<char*>(read.data()), static_cast<std::streamsize>(read.size() * 2));
        const std::streamsize bytes = played.gcount();
        const auto samples = static_cast<std::size_t>(bytes / 2);
        // A sample split over two writes is read again whole.
        played.clear();
        played.seekg(-(bytes % 2), std::ios::cur);
        auto begin = read.begin();
        auto end = begin + static_cast<std::ptrdiff_t>(samples);
        if (heard.empty())
            begin = std::find_if(begin, end, [](int16_t sample) { return sample != 0; });
        heard.insert(heard.end(), begin, end);
        if (samples == 0) {
            SDL_Delay(1);
            ++waited;
        }
    }
    if (heard.size() > count)
        heard.resize(count);
    return heard;
}

}
