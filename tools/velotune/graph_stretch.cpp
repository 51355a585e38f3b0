/*
 * Stretches a file by playing it through a media filter graph instead of calling the stretch
 * routine directly. stretch_through_graph writes the rate into the rate block and keeps it for the
 * whole run, loads the WAV source, lets GraphBuilder render the source's output pin from what the
 * mapper offers, and finds the WAV renderer in the result. When a filter sits between source and
 * renderer, the source pads with silence and the renderer stops at the stretched length. The graph
 * then runs until completion or timeout, and a failure is thrown with the renderer's reason when
 * it has one.
 */
#include "tools/velotune/graph_stretch.h"

#include "contracts/rate_block.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/text.h"
#include "platform/com/error_info.h"
#include "platform/media/filter_graph.h"
#include "platform/media/graph_builder.h"
#include "platform/media/graph_walk.h"
#include "platform/media/wav_renderer.h"
#include "platform/media/wav_source.h"
#include "tools/velotune/sound_reader.h"
#include "tools/velotune/stretch_file.h"

#include <limits>

namespace tuvi::velotune {

namespace {

using com::ComPtr;
using com::FAILED;
using namespace media;

// A graph streams at the speed of its source; a day is more than any file needs.
constexpr long k_completion_timeout_ms = 24L * 60 * 60 * 1000;

std::string reason_left()
{
    // Reads the description left in COM error info by the call that just failed, such as the
    // source's Load.
    std::optional<com::ErrorInfo> info = com::get_error_info();
    return info ? base::utf16_to_utf8(info->description) : "no reason given";
}

// Puts the rate into the rate block and keeps the block while the graph runs.
std::unique_ptr<contracts::RateBlock> rate_block_at(double rate)
{
    // Rates off the tenth steps, such as 1.25, end here, since the block carries only tenths.
    const std::optional<int> tenths = contracts::rate_tenths(rate);
    if (!tenths)
        throw base::Error(base::format("--graph plays the rates the rate block carries, 0.5 to 8.0 in steps of 0.1, "
                                       "not %g; leave out --graph for other rates", rate));
    auto block = contracts::RateBlock::open_or_create();
    block->set_tenths(*tenths);
    return block;
}

ComPtr<WavSource> loaded_source(const Options& options)
{
    if (options.input == "-" || options.output == "-")
        throw base::Error("--graph plays files, not standard input or output ('-')");
    auto source = ComPtr<WavSource>::adopt(new WavSource());
    if (FAILED(source->Load(options.input, nullptr)))
        throw base::Error(reason_left());
    const auto format = wave_format_of(*source->file_type());
    check_channels(format->nChannels, file_name_for_message(options.input, false));
    // Without --buffer-frames the source hands out a tenth of a second at the file's sample rate
    // per buffer.
    source->set_sample_frames(options.buffer_frames.value_or(default_buffer_frames(static_cast<int>(format->nSamplesPerSec))));
    return source;
}

// The filter the source's output ended up connected to.
WavRenderer* renderer_in(FilterGraph& graph)
{
    // Picks the first filter whose concrete type is WavRenderer among all the filters in the
    // graph.
    std::vector<ComPtr<IBaseFilter>> filters;
    graph.EnumFilters(filters);
    for (const ComPtr<IBaseFilter>& filter : filters)
        if (auto* renderer = dynamic_cast<WavRenderer*>(filter.get()))
            return renderer;
    return nullptr;
}

}

void stretch_through_graph(const Options& options, FilterMapper& mapper, std::ostream& notes)
{
    // Held in a local so the block stays open until the graph has stopped and this function
    // returns.
    const auto block = rate_block_at(options.rate);
    const ComPtr<WavSource> source = loaded_source(options);
    const ComPtr<FilterGraph> graph = com::make<FilterGraph>();
    graph->AddFilter(source.get(), u"WAV Source");
    IPin* output = source->GetPin(0);
    if (FAILED(GraphBuilder(*graph, mapper).Render(output)))
        throw base::Error("the graph finds no registered renderer for the PCM audio of '" + options.input + "'");
    WavRenderer* renderer = renderer_in(*graph);
    if (!renderer)
        throw base::Error("the graph rendered '" + options.input + "' into something other than the WAV renderer");
    // When the filter right after the source's pin is the renderer itself, no speed filter was
    // inserted.
    if (filter_after(output).get() == static_cast<IBaseFilter*>(renderer)) {
        notes << "velotune: the speed filter is not registered (tuvi register build/lib/Velotune.ax), so the graph "
                 "connects the source straight to the renderer and '" << options.output << "' is an unchanged copy\n";
    } else {
        // As the direct mode does, the output goes to round(frames / rate), with silence behind
        // the file's end playing out what the filter still holds.
        source->set_trailing_silence(true);
        renderer->set_frame_limit(output_length(source->frames(), options.rate));
    }
    renderer->SetFileName(options.output, nullptr);

    if (FAILED(graph->Run()))
        throw base::Error(renderer->failure().value_or("the graph cannot start playing '" + options.input + "'"));
    long event = 0;
    // event starts at 0, so a wait that reports no code, a timeout among them, also counts as
    // failure below.
    graph->WaitForCompletion(k_completion_timeout_ms, &event);
    // Stopping before the check leaves the graph stopped whether the run succeeded or is about to
    // throw.
    graph->Stop();
    if (event != EC_COMPLETE)
        throw base::Error(renderer->failure().value_or("playing '" + options.input + "' through the graph failed"));
}

}
