#include "platform/media/filter_graph.h"

#include "platform/base/format.h"
#include "platform/base/text.h"
#include "platform/com/create.h"
#include "platform/media/filter_mapper.h"
#include "platform/media/media_errors.h"
#include "platform/media/platform_filters.h"

#include <algorithm>
#include <chrono>

namespace tuvi::media {

using com::ComPtr;

namespace {

// Deeper chains of filters than this are taken as a loop of filters feeding each other.
constexpr int k_max_render_depth = 16;

std::vector<ComPtr<IPin>> pins_of(IBaseFilter* filter, PIN_DIRECTION direction)
{
    std::vector<ComPtr<IPin>> all;
    filter->EnumPins(all);
    std::vector<ComPtr<IPin>> chosen;
    for (const ComPtr<IPin>& pin : all) {
        PIN_DIRECTION its = PINDIR_INPUT;
        if (SUCCEEDED(pin->QueryDirection(&its)) && its == direction)
            chosen.push_back(pin);
    }
    return chosen;
}

ComPtr<IPin> connected_to(IPin* pin)
{
    IPin* other = nullptr;
    return SUCCEEDED(pin->ConnectedTo(&other)) ? ComPtr<IPin>::adopt(other) : ComPtr<IPin> {};
}

bool is_renderer(IBaseFilter* filter)
{
    return !pins_of(filter, PINDIR_INPUT).empty() && pins_of(filter, PINDIR_OUTPUT).empty();
}

bool leads_on(const FilterSetup& filter)
{
    return std::any_of(filter.lpPin.begin(), filter.lpPin.end(), [](const PinSetup& pin) { return pin.bOutput; });
}

}

struct FilterGraph::RenderPlan {
    // Read from the mapper once for the whole chain: every pin of it chooses from the same filters.
    std::vector<FilterSetup> registered;
    bool to_existing_renderers { false };
    // What the graph held before the render, kept whatever fails.
    std::vector<IBaseFilter*> present;

    bool was_present(IBaseFilter* filter) const { return std::find(present.begin(), present.end(), filter) != present.end(); }
};

// Either a registered filter to make, or a renderer already in the graph.
struct FilterGraph::Candidate {
    std::uint32_t merit { 0 };
    const FilterSetup* registered { nullptr };
    ComPtr<IBaseFilter> existing;
};

// Highest merit first; a renderer already in the graph goes before registered filters of its merit.
std::vector<FilterGraph::Candidate> FilterGraph::candidates_for(IPin* output, const RenderPlan& plan) const
{
    std::vector<MediaType> types;
    output->EnumMediaTypes(types);
    std::vector<Candidate> candidates;
    if (plan.to_existing_renderers) {
        for (const auto& entry : m_filters)
            if (is_renderer(entry.first.get()))
                candidates.push_back({ MERIT_PREFERRED, nullptr, entry.first });
    }
    for (const FilterSetup& filter : plan.registered) {
        const bool takes = std::any_of(types.begin(), types.end(), [&](const MediaType& type) { return takes_type(filter, type); });
        if (takes && (!plan.to_existing_renderers || leads_on(filter)))
            candidates.push_back({ filter.dwMerit, &filter, {} });
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.merit > b.merit; });
    return candidates;
}

ComPtr<IBaseFilter> filter_after(IPin* output)
{
    const ComPtr<IPin> input = output ? connected_to(output) : ComPtr<IPin> {};
    if (!input)
        return {};
    PIN_INFO info;
    input->QueryPinInfo(&info);
    return info.pFilter;
}

FilterGraph::FilterGraph() { ensure_platform_filters_registered(); }

FilterGraph::~FilterGraph()
{
    Stop();
    while (!m_filters.empty())
        RemoveFilter(m_filters.back().first.get());
}

std::u16string FilterGraph::unique_name(const std::u16string& name) const
{
    auto taken = [this](const std::u16string& candidate) {
        return std::any_of(m_filters.begin(), m_filters.end(), [&](const auto& entry) { return entry.second == candidate; });
    };
    if (!taken(name))
        return name;
    for (int number = 1;; ++number) {
        const std::u16string candidate = name + base::utf8_to_utf16(base::format(" %04d", number));
        if (!taken(candidate))
            return candidate;
    }
}

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, const std::u16string& name)
{
    if (!filter)
        return E_POINTER;
    for (const auto& entry : m_filters)
        if (entry.first.get() == filter)
            return E_INVALIDARG;
    const std::u16string given = unique_name(name);
    const HRESULT joined = filter->JoinFilterGraph(this, given);
    if (FAILED(joined))
        return joined;
    m_filters.emplace_back(filter, given);
    return given == name ? S_OK : VFW_S_DUPLICATE_NAME;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter)
{
    auto found = std::find_if(m_filters.begin(), m_filters.end(), [&](const auto& entry) { return entry.first.get() == filter; });
    if (found == m_filters.end())
        return VFW_E_NOT_FOUND;
    const ComPtr<IBaseFilter> kept = found->first;
    std::vector<ComPtr<IPin>> pins;
    kept->EnumPins(pins);
    for (const ComPtr<IPin>& pin : pins)
        Disconnect(pin.get());
    kept->JoinFilterGraph(nullptr, u"");
    m_filters.erase(found);
    return S_OK;
}

HRESULT FilterGraph::EnumFilters(std::vector<ComPtr<IBaseFilter>>& filters)
{
    filters.clear();
    for (const auto& entry : m_filters)
        filters.push_back(entry.first);
    return S_OK;
}

HRESULT FilterGraph::FindFilterByName(const std::u16string& name, IBaseFilter** filter)
{
    if (!filter)
        return E_POINTER;
    *filter = nullptr;
    for (const auto& entry : m_filters) {
        if (entry.second == name) {
            *filter = entry.first.get();
            (*filter)->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT FilterGraph::ConnectDirect(IPin* output, IPin* input, const MediaType* type)
{
    if (!output || !input)
        return E_POINTER;
    return output->Connect(input, type);
}

HRESULT FilterGraph::Disconnect(IPin* pin)
{
    if (!pin)
        return E_POINTER;
    if (const ComPtr<IPin> other = connected_to(pin))
        other->Disconnect();
    return pin->Disconnect();
}

HRESULT FilterGraph::Render(IPin* output) { return RenderEx(output, 0); }

HRESULT FilterGraph::RenderEx(IPin* output, std::uint32_t flags)
{
    if (!output)
        return E_POINTER;
    RenderPlan plan;
    FilterMapper::user().EnumUsableFilters(plan.registered);
    plan.to_existing_renderers = (flags & AM_RENDEREX_RENDERTOEXISTINGRENDERERS) != 0;
    for (const auto& entry : m_filters)
        plan.present.push_back(entry.first.get());
    return render_pin(output, 0, plan);
}

HRESULT FilterGraph::render_pin(IPin* output, int depth, const RenderPlan& plan)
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
        if (FAILED(com::create_instance(candidate.registered->clsID, filter)) || !filter)
            continue;
        if (FAILED(AddFilter(filter.get(), candidate.registered->strName)))
            continue;
        if (try_filter(output, filter.get(), depth, plan))
            return S_OK;
        RemoveFilter(filter.get());
    }
    return VFW_E_CANNOT_RENDER;
}

// Connects `output` to one of the filter's free input pins and renders the filter's outputs;
// undoes all of it when some output cannot be rendered.
bool FilterGraph::try_filter(IPin* output, IBaseFilter* filter, int depth, const RenderPlan& plan)
{
    for (const ComPtr<IPin>& input : pins_of(filter, PINDIR_INPUT)) {
        if (connected_to(input.get()) || FAILED(ConnectDirect(output, input.get(), nullptr)))
            continue;
        const std::vector<ComPtr<IPin>> outputs = pins_of(filter, PINDIR_OUTPUT);
        const bool rendered = std::all_of(outputs.begin(), outputs.end(),
            [&](const ComPtr<IPin>& next) { return SUCCEEDED(render_pin(next.get(), depth + 1, plan)); });
        if (rendered)
            return true;
        for (const ComPtr<IPin>& next : outputs)
            remove_downstream(next.get(), plan);
        Disconnect(output);
    }
    return false;
}

void FilterGraph::remove_downstream(IPin* output, const RenderPlan& plan)
{
    const ComPtr<IBaseFilter> next = filter_after(output);
    if (!next)
        return;
    Disconnect(output);
    if (plan.was_present(next.get()))
        return;
    for (const ComPtr<IPin>& pin : pins_of(next.get(), PINDIR_OUTPUT))
        remove_downstream(pin.get(), plan);
    RemoveFilter(next.get());
}

std::vector<ComPtr<IBaseFilter>> FilterGraph::sources_last() const
{
    std::vector<ComPtr<IBaseFilter>> ordered;
    for (const auto& entry : m_filters)
        ordered.push_back(entry.first);
    std::stable_partition(ordered.begin(), ordered.end(),
        [](const ComPtr<IBaseFilter>& filter) { return !pins_of(filter.get(), PINDIR_INPUT).empty(); });
    return ordered;
}

HRESULT FilterGraph::Run()
{
    const std::vector<ComPtr<IBaseFilter>> ordered = sources_last();
    {
        std::lock_guard lock(m_events_mutex);
        m_ending_event.reset();
        m_renderers_running = static_cast<int>(std::count_if(ordered.begin(), ordered.end(),
            [](const ComPtr<IBaseFilter>& filter) { return is_renderer(filter.get()); }));
    }
    for (const ComPtr<IBaseFilter>& filter : ordered) {
        const HRESULT paused = filter->Pause();
        if (FAILED(paused)) {
            Stop();
            return paused;
        }
    }
    for (const ComPtr<IBaseFilter>& filter : ordered) {
        const HRESULT running = filter->Run(0);
        if (FAILED(running)) {
            Stop();
            return running;
        }
    }
    return S_OK;
}

HRESULT FilterGraph::Stop()
{
    std::vector<ComPtr<IBaseFilter>> ordered = sources_last();
    std::reverse(ordered.begin(), ordered.end());
    HRESULT result = S_OK;
    for (const ComPtr<IBaseFilter>& filter : ordered) {
        const HRESULT stopped = filter->Stop();
        if (FAILED(stopped) && result == S_OK)
            result = stopped;
    }
    return result;
}

HRESULT FilterGraph::Notify(long code, std::intptr_t, std::intptr_t)
{
    std::lock_guard lock(m_events_mutex);
    if (code == EC_ERRORABORT)
        m_ending_event = EC_ERRORABORT;
    else if (code == EC_COMPLETE && --m_renderers_running <= 0 && !m_ending_event)
        m_ending_event = EC_COMPLETE;
    m_events_changed.notify_all();
    return S_OK;
}

HRESULT FilterGraph::WaitForCompletion(long timeout_ms, long* code)
{
    if (!code)
        return E_POINTER;
    std::unique_lock lock(m_events_mutex);
    if (!m_events_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return m_ending_event.has_value(); })) {
        *code = 0;
        return E_ABORT;
    }
    *code = *m_ending_event;
    return S_OK;
}

}
