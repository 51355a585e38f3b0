#pragma once

// Small media files made by the ffmpeg command for a test: a test picture with a counter and a
// tone, so that decoding, timing and seeking can be checked against what was asked for.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tuvi::test {

// The tone of every test file.
inline constexpr int k_test_tone_hz = 440;

// Runs the ffmpeg command with the arguments (quoted by the caller where a path needs it).
inline void run_ffmpeg(const std::string& arguments)
{
    std::string command = std::string(TUVI_FFMPEG_COMMAND) + " -v error -y " + arguments;
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("ffmpeg failed: " + command);
}

// Makes FILE (its extension picks the container) of `seconds` with `fps` pictures of 160x120 a
// second and a 440 Hz tone at 44100 Hz in `channels` channels.
inline void make_test_media(const std::filesystem::path& file, int seconds, int fps = 10, int channels = 2)
{
    std::string command = std::string(TUVI_FFMPEG_COMMAND) + " -v error -y"
        + " -f lavfi -i testsrc=duration=" + std::to_string(seconds) + ":size=160x120:rate=" + std::to_string(fps)
        + " -f lavfi -i sine=frequency=" + std::to_string(k_test_tone_hz) + ":sample_rate=44100:duration=" + std::to_string(seconds)
        + " -ac " + std::to_string(channels) + " -g 10 -c:v mpeg4 -c:a aac -shortest '" + file.string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("ffmpeg could not make " + file.string());
}

// The sound's level at each moment of a ramp file: it rises by k_ramp_per_second of full scale a
// second, so a sample tells the media time it was taken at.
inline constexpr double k_ramp_per_second = 0.25;

// Makes FILE (Matroska) of `seconds` with the test picture, 10 pictures a second, and a mono
// ramp at 44100 Hz stored as 16-bit PCM, so that what is played can be traced to its media time.
inline void make_ramp_media(const std::filesystem::path& file, int seconds)
{
    std::string command = std::string(TUVI_FFMPEG_COMMAND) + " -v error -y"
        + " -f lavfi -i testsrc=duration=" + std::to_string(seconds) + ":size=160x120:rate=10"
        + " -f lavfi -i aevalsrc=t*" + std::to_string(k_ramp_per_second) + ":s=44100:d=" + std::to_string(seconds)
        + " -g 10 -c:v mpeg4 -c:a pcm_s16le -shortest '" + file.string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("ffmpeg could not make " + file.string());
}

}
