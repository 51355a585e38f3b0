// What recording a segment costs while the native media player plays, against playing alone, both
// measured in the same run. The player plays the first minute of the demo lecture
// (scripts/make-lecture) on a manual clock moved one frame-timer period at a time, as the loop
// would. With a recording, the segment is the first half minute: it starts at 0 s and ends at
// 30 s, and its file is written on the recorder's thread while the second half minute plays; the
// run ends when the file is whole. Counters, per second of media played:
//   alone_cpu      CPU seconds of the process playing alone
//   recording_cpu  CPU seconds of the process playing and recording (every thread counted)
//   x_alone        recording_cpu / alone_cpu
//   step_ms        the 99th percentile of the UI thread's frame steps while recording, wall
//                  milliseconds (a percentile, not the longest: one step a scheduler delays on a
//                  busy machine says nothing of the recording)
//   x_step         step_ms against the same percentile playing alone: above 1 means the UI
//                  thread waited for the recorder (the two threads share the machine's cores)
// Argument 0 records MP3, 1 video. The fastest of the iterations of each, so that other work on a
// busy machine counts against neither. The registry, the rate block and the recordings folder are
// the benchmark's own.

#include "TuviMediaPlayer/form.h"
#include "bench/demo_lecture.h"
#include "bench/process_cpu.h"
#include "platform/loop/loop.h"
#include "tests/support/temp_folder.h"
#include "tests/support/velotune_library.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <vector>

namespace {

constexpr int k_media_seconds = 60;
constexpr int64_t k_segment_stop_ms = 30000;

constexpr double k_step_percentile = 0.99;

struct Played {
    double cpu_seconds { 0 };
    double step_ms { 0 };
};

// Plays the first minute; with `kind`, records its first half.
Played play(const std::filesystem::path& recordings, std::optional<tuvi::mediaplayer::RecordKind> kind)
{
    tuvi::loop::ManualClock clock;
    tuvi::loop::Loop loop { clock };
    tuvi::mediaplayer::TMediaPlayerForm form;
    form.Recording().set_folder(recordings);
    Played played;
    std::vector<double> steps;
    played.cpu_seconds = tuvi::bench::cpu_seconds_of([&] {
        form.OpenMedia(tuvi::bench::demo_lecture_file());
        form.Play();
        if (kind)
            form.StartRecording(*kind, "BENCH");
        while (form.PlayState() == static_cast<int32_t>(tuvi::contracts::wire::PlayState::Playing)
               && form.PositionMs() < k_media_seconds * 1000) {
            auto before = std::chrono::steady_clock::now();
            clock.advance(tuvi::mediaplayer::TMediaPlayerForm::frame_interval_ms);
            if (kind && form.Recording().recording() && form.PositionMs() >= k_segment_stop_ms)
                form.StopRecording();
            loop.run_once();
            std::chrono::duration<double, std::milli> step = std::chrono::steady_clock::now() - before;
            steps.push_back(step.count());
        }
        loop.run_until([&] { return form.Recording().writing() == 0; }, 60000);
    });
    std::sort(steps.begin(), steps.end());
    played.step_ms = steps.empty() ? 0 : steps[static_cast<size_t>(k_step_percentile * double(steps.size() - 1))];
    return played;
}

void RecordingWhilePlaying(benchmark::State& state)
{
    if (tuvi::bench::skipped_without_demo_lecture(state))
        return;
    tuvi::bench::play_in_own_surroundings();
    tuvi::test::RegisteredVelotune registered(VELOTUNE_LIBRARY);
    tuvi::test::TempFolder recordings;
    const auto kind = state.range(0) == 0 ? tuvi::mediaplayer::RecordKind::Sound : tuvi::mediaplayer::RecordKind::Video;
    Played alone { std::numeric_limits<double>::max(), std::numeric_limits<double>::max() };
    Played recording { std::numeric_limits<double>::max(), std::numeric_limits<double>::max() };
    for (auto _ : state) {
        Played without = play(recordings.path(), std::nullopt);
        Played with = play(recordings.path(), kind);
        alone = { std::min(alone.cpu_seconds, without.cpu_seconds), std::min(alone.step_ms, without.step_ms) };
        recording = { std::min(recording.cpu_seconds, with.cpu_seconds), std::min(recording.step_ms, with.step_ms) };
    }
    if (std::filesystem::is_empty(recordings.path())) {
        state.SkipWithError("the recording wrote no file");
        return;
    }
    state.counters["alone_cpu"] = alone.cpu_seconds / k_media_seconds;
    state.counters["recording_cpu"] = recording.cpu_seconds / k_media_seconds;
    state.counters["x_alone"] = recording.cpu_seconds / alone.cpu_seconds;
    state.counters["step_ms"] = recording.step_ms;
    state.counters["x_step"] = recording.step_ms / alone.step_ms;
}

}

BENCHMARK(RecordingWhilePlaying)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
