// The media pipeline's cost over the time-scale routine: velotune's graph mode (WAV source, the
// graph inserting Velotune.ax by its merit, the WAV-writing renderer, the rate through the rate
// block) against its direct mode (the routine called on the same buffers), on a 10-minute
// stereo 16-bit file at 44100 Hz, both measured in the same iteration. Counters:
//   direct_s   CPU seconds of the direct mode, the fastest of the iterations
//   graph_s    CPU seconds of the graph mode, the fastest of the iterations
//   x_direct   graph_s / direct_s; the goal is below 1.10
// CPU time of the whole process, since the graph streams on a thread of its own, and the fastest
// iteration of each, so that other work on a busy machine counts against neither mode. The files
// lie in memory (/dev/shm) when it is there, so that the disk's write-back does not drown what the
// two modes do differently. The registry and the rate block are
// the benchmark's own.

#include "bench/process_cpu.h"
#include "platform/media/filter_mapper.h"
#include "platform/registry/registry.h"
#include "tests/platform/com/temp_registry.h"
#include "tests/support/own_rate_block.h"
#include "tests/support/temp_folder.h"
#include "tests/support/velotune_library.h"
#include "tools/velotune/graph_stretch.h"
#include "tools/velotune/stretch_file.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <sndfile.h>
#include <sstream>

namespace {

constexpr int k_sample_rate = 44100;
constexpr int k_seconds = 600;

// A tone with a little deterministic noise, written in chunks.
void write_long_file(const std::filesystem::path& path)
{
    SF_INFO info {};
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    info.channels = 2;
    info.samplerate = k_sample_rate;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<short> chunk(2 * k_sample_rate);
    std::uint32_t noise = 12345;
    std::size_t frame = 0;
    for (int second = 0; second < k_seconds; ++second) {
        for (std::size_t i = 0; i < chunk.size(); ++i, frame += i % 2) {
            noise = noise * 1664525u + 1013904223u;
            chunk[i] = static_cast<short>(18000 * std::sin(static_cast<double>(frame) * 0.031) + ((noise >> 20) & 0x7FF) - 1024);
        }
        sf_write_short(file, chunk.data(), static_cast<sf_count_t>(chunk.size()));
    }
    sf_close(file);
}

void GraphAgainstDirect(benchmark::State& state)
{
    if (std::filesystem::is_directory("/dev/shm"))
        setenv("TMPDIR", "/dev/shm", 1);
    tuvi::test::TempRegistry::use();
    tuvi::test::use_own_rate_block();
    tuvi::test::RegisteredVelotune registered(VELOTUNE_LIBRARY);
    tuvi::test::TempFolder folder;
    write_long_file(folder / "lecture.wav");

    tuvi::velotune::Options options;
    options.rate = static_cast<double>(state.range(0)) / 10;
    options.input = (folder / "lecture.wav").string();
    tuvi::media::FilterMapper mapper(tuvi::registry::Registry::user());
    std::ostringstream notes;
    double direct = std::numeric_limits<double>::max();
    double graph = std::numeric_limits<double>::max();
    for (auto _ : state) {
        options.output = (folder / "direct.wav").string();
        direct = std::min(direct, tuvi::bench::cpu_seconds_of([&] { tuvi::velotune::stretch_file(options, notes, false); }));
        options.output = (folder / "graph.wav").string();
        graph = std::min(graph, tuvi::bench::cpu_seconds_of([&] { tuvi::velotune::stretch_through_graph(options, mapper, notes); }));
    }
    state.counters["direct_s"] = direct;
    state.counters["graph_s"] = graph;
    state.counters["x_direct"] = graph / direct;
    if (!notes.str().empty())
        state.SkipWithError(notes.str().c_str());
}

}

BENCHMARK(GraphAgainstDirect)->Arg(15)->Arg(5)->Arg(10)->Iterations(8)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
