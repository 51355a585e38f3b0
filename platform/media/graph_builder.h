#pragma once

// Rendering by merit: connects an output pin of a graph to renderers through the filters the
// mapper finds in the registry and the platform's own (platform_filters.h). For each pin it tries
// the filters whose input takes one of the pin's types, in order of merit (each made by its class
// identifier, added to the graph under its registered name, and kept only when a connection
// succeeds), and goes on with their output pins until filters without outputs (renderers) end
// every branch. A filter that refuses the connection (for instance in CheckConnect) is taken out
// again and the next is tried. The graph holds and runs what the builder puts in; the builder
// keeps nothing between renders.
//
// A program that brings its own renderer (the player's sound device) adds it first and renders
// with AM_RENDEREX_RENDERTOEXISTINGRENDERERS: then the branches end only in renderers already in
// the graph, which count as MERIT_PREFERRED, the merit of a platform's renderer, and registered
// filters that lead on are tried among them by merit. A filter that was in the graph before the
// render is never taken out by it, whatever fails.
//
// Used on the thread that controls the graph, as the graph is; the mapper is read once per render.

#include "platform/media/filter_graph.h"

namespace tuvi::media {

class FilterMapper;

// RenderEx: end every branch in a renderer already in the graph, never in a registered one.
inline constexpr std::uint32_t AM_RENDEREX_RENDERTOEXISTINGRENDERERS = 0x01;

class GraphBuilder {
public:
    GraphBuilder(FilterGraph& graph, FilterMapper& mapper);

    // Connects `output` to renderers through registered filters; VFW_E_CANNOT_RENDER when no
    // chain of them reaches a renderer.
    HRESULT Render(IPin* output);
    // Render with flags (AM_RENDEREX_...); 0 is Render.
    HRESULT RenderEx(IPin* output, std::uint32_t flags);

private:
    struct RenderPlan;
    struct Candidate;

    std::vector<Candidate> candidates_for(IPin* output, const RenderPlan& plan) const;
    HRESULT render_pin(IPin* output, int depth, const RenderPlan& plan);
    bool try_filter(IPin* output, IBaseFilter* filter, int depth, const RenderPlan& plan);
    void remove_downstream(IPin* output, const RenderPlan& plan);

    FilterGraph& m_graph;
    FilterMapper& m_mapper;
};

}
