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
using com::E_INVALIDARG;
using com::E_POINTER;
using com::FAILED;
using com::S_OK;
using com::SUCCEEDED;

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

// The registered filters that take any of the types, highest merit first.
std::vector<FilterSetup> candidates_for(const std::vector<MediaType>& types, const std::vector<FilterSetup>& registered)
{
    std::vector<FilterSetup> candidates;
    for (const FilterSetup& filter : registered)
        if (std::any_of(types.begin(), types.end(), [&](const MediaType& type) { return takes_type(filter, type); }))
            candidates.push_back(filter);
    return candidates;
}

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

// The mapper is read once for the whole chain: every pin of it chooses from the same filters.
HRESULT FilterGraph::Render(IPin* output)
{
    if (!output)
        return E_POINTER;
    std::vector<FilterSetup> registered;
    FilterMapper::user().EnumUsableFilters(registered);
    return render_pin(output, 0, registered);
}

HRESULT FilterGraph::render_pin(IPin* output, int depth, const std::vector<FilterSetup>& registered)
{
    if (depth > k_max_render_depth)
        return VFW_E_CANNOT_RENDER;
    std::vector<MediaType> types;
    output->EnumMediaTypes(types);
    for (const FilterSetup& candidate : candidates_for(types, registered)) {
        ComPtr<IBaseFilter> filter;
        if (FAILED(com::create_instance(candidate.clsID, filter)) || !filter)
            continue;
        if (FAILED(AddFilter(filter.get(), candidate.strName)))
            continue;
        if (try_filter(output, filter.get(), depth, registered))
            return S_OK;
        RemoveFilter(filter.get());
    }
    return VFW_E_CANNOT_RENDER;
}

// Connects `output` to one of the filter's free input pins and renders the filter's outputs;
// undoes all of it when some output cannot be rendered.
bool FilterGraph::try_filter(IPin* output, IBaseFilter* filter, int depth, const std::vector<FilterSetup>& registered)
{
    for (const ComPtr<IPin>& input : pins_of(filter, PINDIR_INPUT)) {
        if (connected_to(input.get()) || FAILED(ConnectDirect(output, input.get(), nullptr)))
            continue;
        const std::vector<ComPtr<IPin>> outputs = pins_of(filter, PINDIR_OUTPUT);
        const bool rendered = std::all_of(outputs.begin(), outputs.end(),
            [&](const ComPtr<IPin>& next) { return SUCCEEDED(render_pin(next.get(), depth + 1, registered)); });
        if (rendered)
            return true;
        for (const ComPtr<IPin>& next : outputs)
            remove_downstream(next.get());
        Disconnect(output);
    }
    return false;
}

void FilterGraph::remove_downstream(IPin* output)
{
    const ComPtr<IPin> input = connected_to(output);
    if (!input)
        return;
    PIN_INFO info;
    input->QueryPinInfo(&info);
    Disconnect(output);
    if (!info.pFilter)
        return;
    for (const ComPtr<IPin>& next : pins_of(info.pFilter.get(), PINDIR_OUTPUT))
        remove_downstream(next.get());
    RemoveFilter(info.pFilter.get());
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
