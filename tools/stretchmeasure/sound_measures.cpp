/*
 * Implements the measures on a small radix-2 FFT of its own: transform and power_spectrum turn a
 * windowed slice into power per bin. energy_outside_tone_db splits that power into inside and
 * outside a band around the tone, and log_spectrogram turns it into floored dB frames.
 * loudest_click_echo_db works in the time domain instead, summing squared samples around each
 * click it finds. aligned_distance_db compares two spectrograms frame by frame along a dynamic
 * time warping path. decibels clamps its ratio at 1e-30, so a zero ratio reads as -300 dB rather
 * than -infinity.
 */
#include "tools/stretchmeasure/sound_measures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace tuvi::measures {

namespace {

using Complex = std::complex<double>;

// In-place radix-2 transform; values.size() is a power of two.
void transform(std::vector<Complex>& values)
{
    const std::size_t n = values.size();
    // Bit-reversal permutation: j tracks i with its bits reversed, stepped by clearing the high
    // set bits and setting the first clear one. For n = 8: i = 1 gives j = 4 and i = 3 gives j =
    // 6. The i < j test swaps each pair once.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(values[i], values[j]);
    }
    // Butterfly stages of length 2, 4, ..., n with twiddles e^(-2πik/length): a forward,
    // unnormalised transform. Power therefore grows with n², which the ratio-based measures
    // cancel.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
        for (std::size_t start = 0; start < n; start += length)
            for (std::size_t k = 0; k < length / 2; ++k) {
                const Complex turn = std::polar(1.0, angle * static_cast<double>(k));
                const Complex odd = values[start + k + length / 2] * turn;
                values[start + k + length / 2] = values[start + k] - odd;
                values[start + k] += odd;
            }
    }
}

// Power per bin, 0 to n/2, of `samples` under `window`.
std::vector<double> power_spectrum(std::span<const float> samples, const std::vector<double>& window)
{
    // samples must hold at least window.size() values. Only bins 0 to n/2 are kept, as a real
    // input's spectrum mirrors above them; 16,384 points give 8,193 bins.
    std::vector<Complex> values(window.size());
    for (std::size_t i = 0; i < window.size(); ++i)
        values[i] = samples[i] * window[i];
    transform(values);
    std::vector<double> power(window.size() / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(values[k]);
    return power;
}

std::vector<double> blackman_harris(std::size_t n)
{
    std::vector<double> window(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
        // Periodic form: dividing by n rather than n - 1.
        window[i] = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    }
    return window;
}

std::vector<double> raised_cosine(std::size_t n)
{
    std::vector<double> window(n);
    for (std::size_t i = 0; i < n; ++i)
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
    return window;
}

double energy(std::span<const float> samples, std::ptrdiff_t from, std::ptrdiff_t to)
{
    // Clamping to the samples lets windows near either end sum only what exists; an empty range
    // gives 0.
    from = std::max<std::ptrdiff_t>(from, 0);
    to = std::min<std::ptrdiff_t>(to, static_cast<std::ptrdiff_t>(samples.size()));
    double total = 0.0;
    for (std::ptrdiff_t i = from; i < to; ++i)
        total += static_cast<double>(samples[i]) * samples[i];
    return total;
}

// How far from a click its echo is looked for: past the distance at which either routine could
// place a second copy (the filter's own, a hop of 1000 frames: 45 ms at 22,050 Hz), and short of
// the next click of the bench's train at rate 2 (125 ms).
constexpr double k_echo_ms = 60.0;

double decibels(double ratio) { return 10.0 * std::log10(std::max(ratio, 1e-30)); }

}

double energy_outside_tone_db(std::span<const float> samples, double sample_rate, double tone_hz)
{
    // Centres the slice: 20,000 samples give start 1,807. The caller must supply at least
    // k_tone_points samples.
    const std::size_t start = (samples.size() - k_tone_points) / 2;
    const std::vector<double> power = power_spectrum(samples.subspan(start, k_tone_points), blackman_harris(k_tone_points));
    const double bin_hz = sample_rate / static_cast<double>(k_tone_points);
    double inside = 0.0;
    double outside = 0.0;
    for (std::size_t k = 0; k < power.size(); ++k) {
        const double hz = static_cast<double>(k) * bin_hz;
        (std::abs(hz - tone_hz) <= k_tone_band * tone_hz ? inside : outside) += power[k];
    }
    return decibels(outside / (inside + outside));
}

double loudest_click_echo_db(std::span<const float> samples, double sample_rate)
{
    // Milliseconds to rounded samples: at 22,050 Hz, ms(1) = 22, ms(2) = 44, ms(25) = 551 and
    // ms(60) = 1,323.
    const auto ms = [&](double milliseconds) { return static_cast<std::ptrdiff_t>(std::lround(milliseconds * sample_rate / 1000.0)); };
    float loudest = 0.0f;
    for (const float sample : samples)
        loudest = std::max(loudest, std::abs(sample));
    // Pure silence reads as +infinity, the same as no echo found.
    if (loudest == 0.0f)
        return std::numeric_limits<double>::infinity();
    double worst = -std::numeric_limits<double>::infinity();
    const auto count = static_cast<std::ptrdiff_t>(samples.size());
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        // The threshold is relative to the loudest sample, so the float scale of the file does not
        // matter.
        if (std::abs(samples[i]) < 0.25f * loudest)
            continue;
        // The strongest peak within 25 ms on from the first that is loud enough.
        std::ptrdiff_t peak = i;
        for (std::ptrdiff_t j = i; j < std::min(count, i + ms(25)); ++j)
            if (std::abs(samples[j]) > std::abs(samples[peak]))
                peak = j;
        const double click = energy(samples, peak - ms(1), peak + ms(1) + 1);
        // The echo windows start 2 ms from the peak on each side, so the click's own ±1 ms is
        // never counted as its echo.
        const double echo = energy(samples, peak - ms(k_echo_ms), peak - ms(2)) + energy(samples, peak + ms(2) + 1, peak + ms(k_echo_ms) + 1);
        worst = std::max(worst, decibels(echo / click));
        // Jumps past both the 25 ms search and the echo window, so a click's tail or echo is not
        // taken as a new click; the loop's ++i adds one sample more.
        i = std::max(i + ms(25), peak + ms(k_echo_ms));
    }
    return worst == -std::numeric_limits<double>::infinity() ? std::numeric_limits<double>::infinity() : worst;
}

std::vector<std::vector<float>> log_spectrogram(std::span<const float> samples)
{
    // A 512-sample frame every 256 samples gives half-overlapping frames of 257 bins each; a sound
    // shorter than 512 samples gives no frames, which aligned_distance_db reads as +infinity.
    constexpr std::size_t frame = 512;
    constexpr std::size_t step = 256;
    constexpr double floor_db = 80.0;
    const std::vector<double> window = raised_cosine(frame);
    std::vector<std::vector<float>> frames;
    double loudest = -std::numeric_limits<double>::infinity();
    for (std::size_t at = 0; at + frame <= samples.size(); at += step) {
        const std::vector<double> power = power_spectrum(samples.subspan(at, frame), window);
        std::vector<float> levels(power.size());
        for (std::size_t k = 0; k < power.size(); ++k) {
            levels[k] = static_cast<float>(decibels(power[k]));
            loudest = std::max(loudest, static_cast<double>(levels[k]));
        }
        frames.push_back(std::move(levels));
    }
    // The floor follows each sound's own loudest level, so bins more than 80 dB below it all equal
    // the floor and differences in noise level there do not count.
    for (auto& levels : frames)
        for (float& level : levels)
            level = static_cast<float>(std::max(static_cast<double>(level), loudest - floor_db));
    return frames;
}

double aligned_distance_db(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    if (a.empty() || b.empty())
        return std::numeric_limits<double>::infinity();
    // Mean absolute level difference over a[i]'s bins; b[j] has as many bins when both come from
    // log_spectrogram.
    const auto distance = [&](std::size_t i, std::size_t j) {
        double total = 0.0;
        for (std::size_t k = 0; k < a[i].size(); ++k)
            total += std::abs(static_cast<double>(a[i][k]) - b[j][k]);
        return total / static_cast<double>(a[i].size());
    };
    // Total distance and path length of the best path to each pair, a row at a time.
    struct Best {
        double total;
        std::size_t steps;
    };
    const Best none { std::numeric_limits<double>::infinity(), 0 };
    // Rows carry an extra column 0 that stays unreachable, and previous[0] = 0 lets paths start
    // only at the first pair of frames.
    std::vector<Best> previous(b.size() + 1, none);
    std::vector<Best> current(b.size() + 1, none);
    previous[0] = { 0.0, 0 };
    for (std::size_t i = 0; i < a.size(); ++i) {
        current[0] = none;
        for (std::size_t j = 0; j < b.size(); ++j) {
            // Each pair takes the cheapest of the diagonal, the pair above (previous[j + 1]) and
            // the pair to the left (current[j]); strict < gives ties to the diagonal, and the step
            // count follows the chosen predecessor.
            Best from = previous[j];
            if (previous[j + 1].total < from.total)
                from = previous[j + 1];
            if (current[j].total < from.total)
                from = current[j];
            current[j + 1] = { from.total + distance(i, j), from.steps + 1 };
        }
        std::swap(previous, current);
        previous[0] = none;
    }
    const Best& end = previous[b.size()];
    // Dividing by the path's steps keeps long sounds from scoring higher by length alone;
    // identical spectrograms give 0.
    return end.total / static_cast<double>(end.steps);
}

}
