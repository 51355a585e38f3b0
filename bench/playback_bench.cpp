// What a second of lecture costs the native media player, against what it costs the ffmpeg command
// to decode the same file to null, both measured in the same run. The player plays the first
// minute of the demo lecture (scripts/make-lecture) on a manual clock, moved on one frame-timer
// period at a time as the loop would: every period decodes what is due, hands the sound through
// the sound graph (Velotune.ax stretching it at the rate) to SDL's dummy driver, and draws the
// player's form as a window redraws it after every event. Counters, per second of media:
//   ffmpeg_cpu   CPU seconds of `ffmpeg -i FILE -t 60 -f null -`
//   player_cpu   CPU seconds of the player at the rate (tenths given as the argument)
//   x_ffmpeg     player_cpu / ffmpeg_cpu
// The fastest of the iterations of each, so that other work on a busy machine counts against
// neither. The registry and the rate block are the benchmark's own.

#include "TuviMediaPlayer/form.h"
#include "bench/demo_lecture.h"
#include "bench/process_cpu.h"
#include "platform/loop/loop.h"
#include "platform/ui/graphics_ptr.h"
#include "platform/ui/rendering.h"
#include "tests/support/velotune_library.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <filesystem>
#include <limits>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr int k_media_seconds = 60;

double seconds_of(const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6; }

// CPU seconds of the ffmpeg command decoding the file's first minute, audio and video, to null.
double ffmpeg_seconds()
{
    const std::string file = tuvi::bench::demo_lecture_file();
    const std::string limit = std::to_string(k_media_seconds);
    const char* arguments[] = { "ffmpeg", "-v", "error", "-nostdin", "-i", file.c_str(), "-t", limit.c_str(), "-f", "null", "-", nullptr };
    pid_t child = 0;
    if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, const_cast<char* const*>(arguments), environ) != 0)
        return -1;
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

// What a window does after every event: draws the control into a frame of its size.
void redraw(const tuvi::ui::Control& control)
{
    tuvi::ui::SurfacePtr frame(cairo_image_surface_create(CAIRO_FORMAT_RGB24, control.width(), control.height()));
    tuvi::ui::draw_control(control, tuvi::ui::CairoPtr(cairo_create(frame.get())).get());
    cairo_surface_flush(frame.get());
    benchmark::DoNotOptimize(cairo_image_surface_get_data(frame.get()));
}

// CPU seconds of the player playing the file's first minute at the rate.
double player_seconds(double rate)
{
    tuvi::loop::ManualClock clock;
    tuvi::loop::Loop loop { clock };
    tuvi::mediaplayer::TMediaPlayerForm form;
    form.set_bounds(0, 0, 431, 300);
    return tuvi::bench::cpu_seconds_of([&] {
        form.OpenMedia(tuvi::bench::demo_lecture_file());
        form.SetRate(rate);
        form.Play();
        while (form.PlayState() == static_cast<int32_t>(tuvi::contracts::wire::PlayState::Playing)
               && form.PositionMs() < k_media_seconds * 1000) {
            clock.advance(tuvi::mediaplayer::TMediaPlayerForm::frame_interval_ms);
            redraw(form);
        }
    });
}

void PlayerAgainstFfmpeg(benchmark::State& state)
{
    if (tuvi::bench::skipped_without_demo_lecture(state))
        return;
    tuvi::bench::play_in_own_surroundings();
    tuvi::test::RegisteredVelotune registered(VELOTUNE_LIBRARY);
    const double rate = static_cast<double>(state.range(0)) / 10;
    double ffmpeg = std::numeric_limits<double>::max();
    double player = std::numeric_limits<double>::max();
    for (auto _ : state) {
        ffmpeg = std::min(ffmpeg, ffmpeg_seconds());
        player = std::min(player, player_seconds(rate));
    }
    if (ffmpeg <= 0) {
        state.SkipWithError("the ffmpeg command failed on the demo lecture");
        return;
    }
    state.counters["ffmpeg_cpu"] = ffmpeg / k_media_seconds;
    state.counters["player_cpu"] = player / k_media_seconds;
    state.counters["x_ffmpeg"] = player / ffmpeg;
}

}

BENCHMARK(PlayerAgainstFfmpeg)->Arg(10)->Arg(14)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
