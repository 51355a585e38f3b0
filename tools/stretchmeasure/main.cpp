// stretchmeasure: makes the test sounds of bench/stretch-quality and measures what the stretchers
// under comparison make of them (sound_measures.h). One line on standard output per call.
//   stretchmeasure tone OUT HZ SECONDS SAMPLE_RATE     a 16-bit mono tone at half full scale
//   stretchmeasure clicks OUT SECONDS SAMPLE_RATE      a 16-bit mono click every 250 ms
//   stretchmeasure tone-level FILE HZ                  energy outside HZ +-3 %, dB
//   stretchmeasure click-echo FILE                     loudest echo of a click, dB
//   stretchmeasure distance FILE REFERENCE             aligned log-spectrogram distance, dB
// Only channel 0 of FILE is measured. Exit status 2 with a message when a file cannot be used.

#include "tools/stretchmeasure/sound_measures.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sndfile.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double k_tone_amplitude = 16384.0;
constexpr double k_click_amplitude = 24000.0;
constexpr double k_click_period_seconds = 0.25;

struct Sound {
    std::vector<float> samples;
    double sample_rate { 0 };
};

Sound read_channel_0(const std::string& path)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        throw std::runtime_error("cannot read '" + path + "': " + sf_strerror(nullptr));
    std::vector<float> frames(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t got = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    Sound sound { {}, static_cast<double>(info.samplerate) };
    for (sf_count_t i = 0; i < got; ++i)
        sound.samples.push_back(frames[static_cast<std::size_t>(i * info.channels)]);
    return sound;
}

void write_mono(const std::string& path, const std::vector<short>& samples, int sample_rate)
{
    SF_INFO info {};
    info.channels = 1;
    info.samplerate = sample_rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot write '" + path + "': " + sf_strerror(nullptr));
    const auto written = sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    if (written != static_cast<sf_count_t>(samples.size()))
        throw std::runtime_error("cannot write '" + path + "'");
}

int run(const std::vector<std::string>& words)
{
    const auto number = [&](std::size_t index) { return std::stod(words.at(index)); };
    const std::string& verb = words.at(0);
    if (verb == "tone") {
        const auto rate = static_cast<int>(number(4));
        std::vector<short> samples(static_cast<std::size_t>(number(3) * rate));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<short>(std::lround(k_tone_amplitude * std::sin(2.0 * std::numbers::pi * number(2) * static_cast<double>(i) / rate)));
        write_mono(words.at(1), samples, rate);
    } else if (verb == "clicks") {
        const auto rate = static_cast<int>(number(3));
        std::vector<short> samples(static_cast<std::size_t>(number(2) * rate));
        const auto period = static_cast<std::size_t>(k_click_period_seconds * rate);
        for (std::size_t i = period / 2; i < samples.size(); i += period)
            samples[i] = static_cast<short>(k_click_amplitude);
        write_mono(words.at(1), samples, rate);
    } else if (verb == "tone-level") {
        const Sound sound = read_channel_0(words.at(1));
        if (sound.samples.size() < tuvi::measures::k_tone_points)
            throw std::runtime_error("'" + words[1] + "' is shorter than the measure's 16384 samples");
        std::printf("%.1f\n", tuvi::measures::energy_outside_tone_db(sound.samples, sound.sample_rate, number(2)));
    } else if (verb == "click-echo") {
        const Sound sound = read_channel_0(words.at(1));
        std::printf("%.1f\n", tuvi::measures::loudest_click_echo_db(sound.samples, sound.sample_rate));
    } else if (verb == "distance") {
        const Sound sound = read_channel_0(words.at(1));
        const Sound reference = read_channel_0(words.at(2));
        std::printf("%.2f\n", tuvi::measures::aligned_distance_db(tuvi::measures::log_spectrogram(sound.samples),
                                                                 tuvi::measures::log_spectrogram(reference.samples)));
    } else {
        throw std::runtime_error("unknown verb '" + verb + "'");
    }
    return 0;
}

}

int main(int argc, char** argv)
{
    try {
        return run({ argv + 1, argv + argc });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stretchmeasure: %s (see the usage at the top of tools/stretchmeasure/main.cpp)\n", error.what());
        return 2;
    }
}
