#pragma once

// The demo lecture (scripts/make-lecture) as the native player's benchmarks play it, and what they
// set up around the player: SDL's dummy sound driver, a registry and a rate block of their own.

#include "tests/platform/com/temp_registry.h"
#include "tests/support/own_rate_block.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tuvi::bench {

inline std::string demo_lecture_file() { return std::string(TUVI_SOURCE_DIR) + "/.cache/lecture/lecture.mp4"; }

// Marks the benchmark skipped, and says so, when the demo lecture has not been made.
inline bool skipped_without_demo_lecture(benchmark::State& state)
{
    if (std::filesystem::exists(demo_lecture_file()))
        return false;
    state.SkipWithError("no demo lecture: run scripts/make-lecture first");
    return true;
}

inline void play_in_own_surroundings()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    tuvi::test::TempRegistry::use();
    tuvi::test::use_own_rate_block();
}

}
