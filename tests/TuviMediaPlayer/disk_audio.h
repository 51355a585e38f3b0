#pragma once

// The player's sound in a test: SDL's disk driver writes what it plays to a file instead of a
// sound device, with no delay between buffers, so the test hears it as fast as SDL's audio thread
// runs. Set before the audio device opens.

#include <cstdlib>
#include <filesystem>

namespace tuvi::test {

inline void play_sound_into(const std::filesystem::path& file)
{
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
}

}
