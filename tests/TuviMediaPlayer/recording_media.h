#pragma once

// Media for the recording tests, made and read back with the ffmpeg and ffprobe commands: a
// lecture whose picture says its second (a flat grey, lighter each second) over a known tone, and
// the readers that turn a recorded file back into sound samples, a tone's pitch and the seconds
// its pictures say.

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tuvi::test {

// The tone of the recording tests' lecture: far from 440 Hz, so a stray tone of another test
// file would not pass for it.
inline constexpr int k_recording_tone_hz = 1000;
inline constexpr int k_recording_sample_rate = 44100;
// The grey of second S is k_first_grey + S x k_grey_step: far enough apart that coding noise
// never blurs two seconds.
inline constexpr int k_first_grey = 20;
inline constexpr int k_grey_step = 20;

inline void run_shell(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

// FILE of `seconds` (at most 11), `fps` pictures of 160x120 a second with a key frame every
// `key_frames` pictures, and the tone, in an MP4 as a lecture would come.
inline void make_counting_media(const std::filesystem::path& file, int seconds, int fps = 10, int key_frames = 10)
{
    const std::string length = std::to_string(seconds);
    run_shell(std::string(TUVI_FFMPEG_COMMAND) + " -v error -y -f lavfi -i 'color=c=black:s=160x120:r="
        + std::to_string(fps) + ":d=" + length + ",format=yuv420p,geq=lum=" + std::to_string(k_first_grey) + "+"
        + std::to_string(k_grey_step) + "*floor(T):cb=128:cr=128' -f lavfi -i 'sine=frequency="
        + std::to_string(k_recording_tone_hz) + ":sample_rate=" + std::to_string(k_recording_sample_rate)
        + ":duration=" + length + "' -c:v mpeg4 -q:v 2 -g " + std::to_string(key_frames)
        + " -c:a aac -shortest '" + file.string() + "'");
}

// The file's sound, mixed to one channel at the tone's sample rate.
inline std::vector<int16_t> decoded_sound(const std::filesystem::path& file)
{
    TempFolder work;
    run_shell(std::string(TUVI_FFMPEG_COMMAND) + " -v error -y -i '" + file.string() + "' -f s16le -ac 1 -ar "
        + std::to_string(k_recording_sample_rate) + " '" + (work / "sound.raw").string() + "'");
    std::string bytes = file_text(work / "sound.raw");
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

inline int64_t sound_length_ms(const std::vector<int16_t>& samples)
{
    return static_cast<int64_t>(samples.size()) * 1000 / k_recording_sample_rate;
}

// The pitch of a pure tone, from its rising zero crossings, leaving out the first and last tenth
// of a second, where an encoder fades in and out.
inline double tone_pitch_hz(const std::vector<int16_t>& samples)
{
    const size_t margin = k_recording_sample_rate / 10;
    if (samples.size() <= 2 * margin + 1)
        return 0;
    size_t first = 0, last = 0, crossings = 0;
    for (size_t i = margin + 1; i < samples.size() - margin; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (crossings++ == 0)
                first = i;
            last = i;
        }
    }
    return crossings < 2 ? 0 : (crossings - 1) * double(k_recording_sample_rate) / double(last - first);
}

// The second each picture of the file says, in the file's order.
inline std::vector<int> picture_seconds(const std::filesystem::path& file)
{
    TempFolder work;
    constexpr int pixels = 16 * 12;
    run_shell(std::string(TUVI_FFMPEG_COMMAND) + " -v error -y -i '" + file.string()
        + "' -fps_mode passthrough -s 16x12 -f rawvideo -pix_fmt gray '" + (work / "pictures.raw").string() + "'");
    std::string bytes = file_text(work / "pictures.raw");
    std::vector<int> seconds;
    for (size_t at = 0; at + pixels <= bytes.size(); at += pixels) {
        double sum = 0;
        for (size_t i = at; i < at + pixels; ++i)
            sum += static_cast<uint8_t>(bytes[i]);
        seconds.push_back(static_cast<int>(std::lround((sum / pixels - k_first_grey) / k_grey_step)));
    }
    return seconds;
}

// What ffprobe says about the file on its standard error (nothing for a sound file) and its
// streams' kinds, one a line.
inline ProgramRun probe(const std::filesystem::path& file)
{
    return run_program(TUVI_FFPROBE_COMMAND, { "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0",
                                                 file.string() });
}

}
