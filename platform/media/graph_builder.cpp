#include "platform/media/graph_builder.h"

#include "platform/media/filter_mapper.h"
#include "platform/media/graph_walk.h"
#include "platform/media/media_errors.h"
#include "platform/media/platform_filters.h"

#include <algorithm>

namespace tuvi::media {

using com::ComPtr;

namespace {

// Deeper chains of filters than this are taken as a loop of filters feeding each other.
constexpr int k_max_render_depth = 16;

bool leads_on(const FilterSetup& filter)
{
    return std::any_of(filter.lpPin.begin(), filter.lpPin.end(), [](const PinSetup& pin) { return pin.bOutput; });
}

bool is_platform_filter(const com::Guid& clsid)
{
    const std::vector<FilterSetup>& own = platform_filters();
    return std::any_of(own.begin(), own.end(), [&](const FilterSetup& filter) { return filter.clsID == clsid; });
}

// What the mapper lists and the platform's own usable filters, which stand in for any entries of
// theirs a registry still holds from an earlier registration. Highest merit first; among equals
// in the order of their class identifiers' text, the order in which the registry lists its keys.
std::vector<FilterSetup> usable_filters(FilterMapper& mapper)
{
    std::vector<FilterSetup> usable;
    mapper.EnumUsableFilters(usable);
    std::erase_if(usable, [](const FilterSetup& filter) { return is_platform_filter(filter.clsID); });
    for (const FilterSetup& own : platform_filters())
        if (own.dwMerit > MERIT_DO_NOT_USE)
            usable.push_back(own);
    std::sort(usable.begin(), usable.end(), [](const FilterSetup& a, const FilterSetup& b) {
        return a.dwMerit != b.dwMerit ? a.dwMerit > b.dwMerit : a.clsID.to_string() < b.clsID.to_string();
    });
    return usable;
}

}

struct GraphBuilder::RenderPlan {
    // Read once for the whole chain: every pin of it chooses from the same filters.
    std::vector<FilterSetup> registered;
    bool to_existing_renderers { false };
    // What the graph held before the render, kept whatever fails.
    std::vector<ComPtr<IBaseFilter>> present;

    bool was_present(IBaseFilter* filter) const
    {
        return std::any_of(present.begin(), present.end(), [&](const ComPtr<IBaseFilter>& kept) { return kept.get() == filter; });
    }
};

// Either a registered filter to make, or a renderer already in the graph.
struct GraphBuilder::Candidate {
    std::uint32_t merit { 0 };
    const FilterSetup* registered { nullptr };
    ComPtr<IBaseFilter> existing;
};

GraphBuilder::GraphBuilder(FilterGraph& graph, FilterMapper& mapper)
    : m_graph(graph)
    , m_mapper(mapper)
{
}

// Highest merit first; a renderer already in the graph goes before registered filters of its merit.
std::vector<GraphBuilder::Candidate> GraphBuilder::candidates_for(IPin* output, const RenderPlan& plan) const
{
    std::vector<MediaType> types;
    output->EnumMediaTypes(types);
    std::vector<Candidate> candidates;
    if (plan.to_existing_renderers) {
        std::vector<ComPtr<IBaseFilter>> filters;
        m_graph.EnumFilters(filters);
        for (const ComPtr<IBaseFilter>& filter : filters)
            if (is_renderer(filter.get()))
                candidates.push_back({ MERIT_PREFERRED, nullptr, filter });
    }
    for (const FilterSetup& filter : plan.registered) {
        const bool takes = std::any_of(types.begin(), types.end(), [&](const MediaType& type) { return takes_type(filter, type); });
        if (takes && (!plan.to_existing_renderers || leads_on(filter)))
            candidates.push_back({ filter.dwMerit, &filter, {} });
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.merit > b.merit; });
    return candidates;
}

HRESULT GraphBuilder::Render(IPin* output) { return RenderEx(output, 0); }

HRESULT GraphBuilder::RenderEx(IPin* output, std::uint32_t flags)
{
    if (!output)
        return E_POINTER;
    RenderPlan plan;
    plan.registered = usable_filters(m_mapper);
    plan.to_existing_renderers = (flags & AM_RENDEREX_RENDERTOEXISTINGRENDERERS) != 0;
    m_graph.EnumFilters(plan.present);
    return render_pin(output, 0, plan);
}

HRESULT GraphBuilder::render_pin(IPin* output, int depth, const RenderPlan& plan)
{
    if (depth > k_max_render_depth)
        return VFW_E_CANNOT_RENDER;
    for (const Candidate& candidate : candidates_for(output, plan)) {
        if (candidate.existing) {
            if (try_filter(output, candidate.existing.get(), depth, plan))
                return S_OK;
            continue;
        }
        ComPtr<IBaseFilter> filter;
        if (FAILED(create_filter(candidate.registered->clsID, filter)) || !filter)
            continue;
        if (FAILED(m_graph.AddFilter(filter.get(), candidate.registered->strName)))
            continue;
        if (try_filter(output, filter.get(), depth, plan))
            return S_OK;
        m_graph.RemoveFilter(filter.get());
    }
    return VFW_E_CANNOT_RENDER;
}

// Connects `output` to one of the filter's free input pins and renders the filter's outputs;
// undoes all of it when some output cannot be rendered.
bool GraphBuilder::try_filter(IPin* output, IBaseFilter* filter, int depth, const RenderPlan& plan)
{
    for (const ComPtr<IPin>& input : pins_of(filter, PINDIR_INPUT)) {
        if (connected_to(input.get()) || FAILED(m_graph.ConnectDirect(output, input.get(), nullptr)))
            continue;
        const std::vector<ComPtr<IPin>> outputs = pins_of(filter, PINDIR_OUTPUT);
        const bool rendered = std::all_of(outputs.begin(), outputs.end(),
            [&](const ComPtr<IPin>& next) { return SUCCEEDED(render_pin(next.get(), depth + 1, plan)); });
        if (rendered)
            return true;
        for (const ComPtr<IPin>& next : outputs)
            remove_downstream(next.get(), plan);
        m_graph.Disconnect(output);
    }
    return false;
}

void GraphBuilder::remove_downstream(IPin* output, const RenderPlan& plan)
{
    const ComPtr<IBaseFilter> next = filter_after(output);
    if (!next)
        return;
    m_graph.Disconnect(output);
    if (plan.was_present(next.get()))
        return;
    for (const ComPtr<IPin>& pin : pins_of(next.get(), PINDIR_OUTPUT))
        remove_downstream(pin.get(), plan);
    m_graph.RemoveFilter(next.get());
}

}
