// What streaming a lecture over loopback costs the native media player, against the ffmpeg
// command opening the same URL, and against the same file played locally, all in the same run.
// nginx (scripts/lecture-server) serves the demo lecture (scripts/make-lecture) on loopback.
// Counters:
//   first_picture_ms / ffmpeg_first_ms   wall time from opening the URL to the first picture
//                                        (the player: shown in its form; ffmpeg: one picture
//                                        decoded to null), and their ratio x_ffmpeg
//   seek_ms / ffmpeg_seek_ms             wall time from a seek to 90 s to the picture there
//                                        (ffmpeg: -ss 90 before the input, a new range request)
//   stream_cpu / local_cpu               CPU seconds per second of media played from the URL and
//                                        from the file, and their ratio x_local
// Each is the fastest of the iterations, so that other work on a busy machine counts against
// neither side. The registry and the rate block are the benchmark's own; sound goes to SDL's
// dummy driver.

#include "TuviMediaPlayer/form.h"
#include "bench/process_cpu.h"
#include "platform/loop/loop.h"
#include "tests/TuviMediaPlayer/lecture_server.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/support/own_rate_block.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

using tuvi::mediaplayer::TMediaPlayerForm;

constexpr int64_t k_seek_ms = 90000;
constexpr int64_t k_cpu_media_ms = 20000;

std::filesystem::path lecture_folder() { return std::filesystem::path(TUVI_SOURCE_DIR) / ".cache/lecture"; }

tuvi::test::LectureServer& server()
{
    static tuvi::test::LectureServer lectures(lecture_folder());
    return lectures;
}

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Wall milliseconds of the ffmpeg command decoding one picture of the URL to null.
double ffmpeg_first_picture_ms(const std::string& url, const std::string& before_input)
{
    std::string command = "ffmpeg -v error -nostdin " + before_input + " -i '" + url + "' -frames:v 1 -f null -";
    double start = now_ms();
    if (std::system(command.c_str()) != 0)
        return -1;
    return now_ms() - start;
}

// Runs the loop until `done`, at most 30 s.
bool run_until(tuvi::loop::Loop& loop, const std::function<bool()>& done)
{
    double end = now_ms() + 30000;
    while (!done() && now_ms() < end)
        loop.run_once(1);
    return done();
}

void setup_once()
{
    static bool done = [] {
        tuvi::test::TempRegistry::use();
        tuvi::test::use_own_rate_block();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        return true;
    }();
    (void)done;
}

void BM_FirstPictureAndSeek(benchmark::State& state)
{
    setup_once();
    const std::string url = server().url("/lecture.mp4");
    double first = std::numeric_limits<double>::max(), seek = first, ffmpeg_first = first, ffmpeg_seek = first;
    for (auto _ : state) {
        tuvi::loop::Loop loop;
        TMediaPlayerForm form;
        double start = now_ms();
        form.OpenMedia(url);
        form.Play();
        if (!run_until(loop, [&] { return !form.Screen.picture().empty(); })) {
            state.SkipWithError("no first picture");
            return;
        }
        first = std::min(first, now_ms() - start);
        tuvi::image::Bitmap before_seek = form.Screen.picture();
        start = now_ms();
        form.SetPositionMs(k_seek_ms);
        if (!run_until(loop, [&] { return form.PositionMs() > k_seek_ms && form.PlayState() == 2; })) {
            state.SkipWithError("the seek did not play on");
            return;
        }
        seek = std::min(seek, now_ms() - start);
        ffmpeg_first = std::min(ffmpeg_first, ffmpeg_first_picture_ms(url, ""));
        ffmpeg_seek = std::min(ffmpeg_seek, ffmpeg_first_picture_ms(url, "-ss " + std::to_string(k_seek_ms / 1000)));
    }
    state.counters["first_picture_ms"] = first;
    state.counters["ffmpeg_first_ms"] = ffmpeg_first;
    state.counters["x_ffmpeg_first"] = first / ffmpeg_first;
    state.counters["seek_ms"] = seek;
    state.counters["ffmpeg_seek_ms"] = ffmpeg_seek;
    state.counters["x_ffmpeg_seek"] = seek / ffmpeg_seek;
}
BENCHMARK(BM_FirstPictureAndSeek)->Iterations(3)->Unit(benchmark::kMillisecond);

// CPU seconds per second of media: the player plays k_cpu_media_ms on a manual clock, one frame
// period at a time, waiting for its decoding thread as a manual clock makes it.
double cpu_per_media_second(const std::string& name)
{
    tuvi::loop::ManualClock clock;
    tuvi::loop::Loop loop(clock);
    TMediaPlayerForm form;
    form.OpenMedia(name);
    double cpu = tuvi::bench::cpu_seconds_of([&] {
        form.Play();
        clock.advance(k_cpu_media_ms);
    });
    return cpu / (static_cast<double>(k_cpu_media_ms) / 1000);
}

void BM_StreamedAgainstLocalCpu(benchmark::State& state)
{
    setup_once();
    double streamed = std::numeric_limits<double>::max(), local = streamed;
    for (auto _ : state) {
        streamed = std::min(streamed, cpu_per_media_second(server().url("/lecture.mp4")));
        local = std::min(local, cpu_per_media_second((lecture_folder() / "lecture.mp4").string()));
    }
    state.counters["stream_cpu"] = streamed;
    state.counters["local_cpu"] = local;
    state.counters["x_local"] = streamed / local;
}
BENCHMARK(BM_StreamedAgainstLocalCpu)->Iterations(3)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
