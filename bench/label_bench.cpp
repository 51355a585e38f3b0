// The cost of repainting a label whose caption does not change, as a window repaints the native
// player's caption line over and over: a one-line caption of 1 KB (the most the player shows) and
// of 4 MB (what a SAMI file may hold, for a label that is handed it whole), against a one-word
// caption as the baseline, all in the same run. Counters:
//   repaint_ms   milliseconds of one repaint
//   x_word       repaint_ms / that of the one-word caption
// Each repaint draws on a surface of the label's size, as a window's frame is.

#include "platform/ui/graphics_ptr.h"
#include "platform/ui/label.h"
#include "platform/ui/rendering.h"

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <chrono>
#include <string>

namespace {

double repaint_ms(const std::string& caption, int repaints)
{
    tuvi::ui::Label label;
    label.set_auto_size(false);
    label.set_bounds(0, 0, 420, 20);
    label.set_caption(caption);
    tuvi::ui::SurfacePtr frame(cairo_image_surface_create(CAIRO_FORMAT_RGB24, label.width(), label.height()));
    tuvi::ui::CairoPtr cairo(cairo_create(frame.get()));
    tuvi::ui::draw_control(label, cairo.get());
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repaints; ++i)
        tuvi::ui::draw_control(label, cairo.get());
    std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / repaints;
}

void caption_repaint(benchmark::State& state)
{
    std::string caption(static_cast<size_t>(state.range(0)), 'x');
    double word = 0, caption_ms = 0;
    for (auto _ : state) {
        word = repaint_ms("강의", 50);
        caption_ms = repaint_ms(caption, 5);
    }
    state.counters["repaint_ms"] = caption_ms;
    state.counters["x_word"] = word > 0 ? caption_ms / word : 0;
}

}

BENCHMARK(caption_repaint)->Arg(1 << 10)->Arg(4 << 20)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
