// Throughput of the time-scale routines (the filter's own and the higher-quality one) on buffers of a tenth of a second at 44100 Hz, the size the
// speed filter typically sees, against a plain copy of the same input bytes measured in the same
// run. Counters:
//   frames/s     input sample frames processed per second
//   x_realtime   how many times as fast as 44.1 kHz playback
//   x_copy       time of one StretchSamples call over the time to copy its input bytes once
// Each benchmark times its own loop as well, on the thread's CPU clock, so that the ratios use one
// clock throughout and a busy machine does not count against the routine.

#include "speedfilter/timescale/similarity_stretch.h"
#include "speedfilter/timescale/time_scale_state.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <type_traits>
#include <vector>

namespace {

using tuvi::timescale::SimilarityStretch;
using tuvi::timescale::TimeScaleState;

constexpr double k_sample_rate = 44100.0;
constexpr std::size_t k_buffer_frames = 4410;

// A tone with a little deterministic noise, so that no sample pattern is special.
std::vector<std::uint8_t> make_input(int channels, int bits_per_sample)
{
    const std::size_t bytes_per_sample = static_cast<std::size_t>(bits_per_sample / 8);
    std::vector<std::uint8_t> bytes(k_buffer_frames * static_cast<std::size_t>(channels)
                                    * bytes_per_sample);
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < bytes.size() / bytes_per_sample; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double value = 0.6 * std::sin(static_cast<double>(i) * 0.031)
            + 0.1 * ((noise >> 16) / 32768.0 - 1.0);
        if (bytes_per_sample == 1) {
            bytes[i] = static_cast<std::uint8_t>(128 + std::lround(value * 127));
        } else {
            const auto sample = static_cast<std::int16_t>(std::lround(value * 32767));
            std::memcpy(&bytes[2 * i], &sample, 2);
        }
    }
    return bytes;
}

// CPU seconds this thread has run.
double cpu_seconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double seconds_since(double start)
{
    return cpu_seconds() - start;
}

void count_frames(benchmark::State& state, double seconds)
{
    const double frames = static_cast<double>(state.iterations()) * k_buffer_frames;
    state.counters["frames/s"] = frames / seconds;
    state.counters["x_realtime"] = frames / k_sample_rate / seconds;
}

// Nanoseconds to copy `input` once, averaged over enough copies to rise above the clock's grain.
double copy_nanoseconds(const std::vector<std::uint8_t>& input)
{
    std::vector<std::uint8_t> target(input.size());
    constexpr int k_copies = 20000;
    const double start = cpu_seconds();
    for (int i = 0; i < k_copies; ++i) {
        std::memcpy(target.data(), input.data(), input.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    return seconds_since(start) * 1e9 / k_copies;
}

template <typename Routine>
void stretch(benchmark::State& state, int channels, int bits_per_sample)
{
    const double rate = static_cast<double>(state.range(0)) / 10.0;
    const std::vector<std::uint8_t> input = make_input(channels, bits_per_sample);
    Routine time_scale;
    if constexpr (std::is_same_v<Routine, SimilarityStretch>)
        time_scale.SetSampleRate(static_cast<int>(k_sample_rate));
    time_scale.SetRate(rate);
    const std::size_t frame_bytes = input.size() / k_buffer_frames;
    std::vector<std::uint8_t> output(time_scale.OutputFramesNeeded(k_buffer_frames) * frame_bytes);
    // Reach the steady state (carried audio, grown buffers) before timing.
    for (int i = 0; i < 4; ++i)
        time_scale.StretchSamples(channels, bits_per_sample, input, output);

    const double copy_ns = copy_nanoseconds(input);
    const double start = cpu_seconds();
    for (auto _ : state) {
        auto result = time_scale.StretchSamples(channels, bits_per_sample, input, output);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    const double seconds = seconds_since(start);

    count_frames(state, seconds);
    state.counters["x_copy"] = seconds * 1e9 / static_cast<double>(state.iterations()) / copy_ns;
}

void copy(benchmark::State& state, int channels, int bits_per_sample)
{
    const std::vector<std::uint8_t> input = make_input(channels, bits_per_sample);
    std::vector<std::uint8_t> target(input.size());
    const double start = cpu_seconds();
    for (auto _ : state) {
        std::memcpy(target.data(), input.data(), input.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    count_frames(state, seconds_since(start));
}

void stretch_standard(benchmark::State& state, int channels, int bits_per_sample)
{
    stretch<TimeScaleState>(state, channels, bits_per_sample);
}

void stretch_similarity(benchmark::State& state, int channels, int bits_per_sample)
{
    stretch<SimilarityStretch>(state, channels, bits_per_sample);
}

// Rates are given in tenths.
BENCHMARK_CAPTURE(stretch_standard, stereo16, 2, 16)->Arg(5)->Arg(15)->Arg(20);
BENCHMARK_CAPTURE(stretch_standard, mono8, 1, 8)->Arg(5)->Arg(15)->Arg(20);
BENCHMARK_CAPTURE(stretch_similarity, stereo16, 2, 16)->Arg(5)->Arg(15)->Arg(20);
BENCHMARK_CAPTURE(stretch_similarity, mono8, 1, 8)->Arg(5)->Arg(15)->Arg(20);
BENCHMARK_CAPTURE(copy, stereo16, 2, 16);
BENCHMARK_CAPTURE(copy, mono8, 1, 8);

}

BENCHMARK_MAIN();
