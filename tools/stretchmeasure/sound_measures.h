#pragma once

// Measures of a stretched sound that the stretch-quality bench prints and the time-scale tests
// check: how clean a stretched tone stays, how much echo follows a stretched click, and how far a
// stretched sentence lies from the same sentence spoken faster. Samples are one channel as floats
// at any scale. Pure functions, any thread.

#include <span>
#include <vector>

namespace tuvi::measures {

// Points of the spectrum the tone measure takes, and the width of its band around the tone.
inline constexpr std::size_t k_tone_points = 16384;
inline constexpr double k_tone_band = 0.03;

// The energy outside tone_hz +-3 %, relative to all energy, in dB: the middle 16,384 samples under
// a four-term Blackman-Harris window. Needs at least that many samples; the band must be wider than
// the window's main lobe (4 bins either side), which at 16,384 points means a sample rate no
// higher than 22,050 Hz for a 220 Hz tone.
double energy_outside_tone_db(std::span<const float> samples, double sample_rate, double tone_hz);

// The loudest echo of a click train, in dB against its click: for every click (a peak of at least
// a quarter of the loudest, the strongest within 25 ms), the energy from 2 to 60 ms before and after
// it over the energy within 1 ms of it. A doubled click shows as an echo near 0 dB. Returns the
// highest over all clicks, or nothing-found as +infinity.
double loudest_click_echo_db(std::span<const float> samples, double sample_rate);

// The log spectrogram: frames of 512 samples every 256 under a raised cosine, 257 levels in dB
// each, floored 80 dB below the loudest level.
std::vector<std::vector<float>> log_spectrogram(std::span<const float> samples);

// The mean distance (mean absolute difference of levels, dB) of the frames that dynamic time
// warping pairs between two spectrograms, along the path of least total distance.
double aligned_distance_db(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b);

}
