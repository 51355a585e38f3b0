/*
 * Implements a filter graph that keeps a reference and a unique name for each filter, in the order
 * added. Connections go through the output pin's handshake. A filter is removed only after both
 * ends of each of its pins are disconnected. Run pauses and then runs the filters with those
 * lacking input pins last, and Stop goes the opposite way. Completion is tracked from the events
 * filters send to Notify, counted against the renderers present at Run, and awaited through
 * WaitForCompletion.
 */
#include "platform/media/filter_graph.h"

#include "platform/base/format.h"
#include "platform/base/text.h"
#include "platform/media/graph_walk.h"
#include "platform/media/media_errors.h"

#include <algorithm>
#include <chrono>

namespace tuvi::media {

using com::ComPtr;

FilterGraph::~FilterGraph()
{
    // Stopping comes first because pins refuse to disconnect while their filter is not stopped;
    // each removal takes the last entry, so the list shrinks to empty.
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
        // With "Reader" and "Reader 0001" taken, the name given is "Reader 0002".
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
    // The filter is told its graph and name before it is stored, so a refusal leaves the list
    // unchanged.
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
    // kept holds a reference past the erase below, so the filter stays alive until this call
    // returns.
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
    // Both ends are disconnected, the other pin first; its result is not returned.
    if (const ComPtr<IPin> other = connected_to(pin))
        other->Disconnect();
    return pin->Disconnect();
}

std::vector<ComPtr<IBaseFilter>> FilterGraph::sources_last() const
{
    std::vector<ComPtr<IBaseFilter>> ordered;
    for (const auto& entry : m_filters)
        ordered.push_back(entry.first);
    // stable_partition keeps the order of addition within each group: filters added as source,
    // decoder, renderer come out as decoder, renderer, source.
    std::stable_partition(ordered.begin(), ordered.end(),
        [](const ComPtr<IBaseFilter>& filter) { return !pins_of(filter.get(), PINDIR_INPUT).empty(); });
    return ordered;
}

HRESULT FilterGraph::Run()
{
    const std::vector<ComPtr<IBaseFilter>> ordered = sources_last();
    {
        // Reset under the events lock before any filter starts, so events from streaming threads
        // count against this run.
        std::lock_guard lock(m_events_mutex);
        m_ending_event.reset();
        m_renderers_running = static_cast<int>(std::count_if(ordered.begin(), ordered.end(),
            [](const ComPtr<IBaseFilter>& filter) { return is_renderer(filter.get()); }));
    }
    for (const ComPtr<IBaseFilter>& filter : ordered) {
        const HRESULT paused = filter->Pause();
        if (FAILED(paused)) {
            // A failure in either pass stops the whole graph and returns that failure.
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
    // Reversed, so filters without input pins stop first; every filter is stopped even after a
    // failure, and the first failure is returned.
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
    // EC_ERRORABORT replaces any result, and each EC_COMPLETE counts down. With two renderers, the
    // first EC_COMPLETE leaves 1 and the second reaches 0 and records EC_COMPLETE. Other codes
    // only wake the waiters.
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
    // The predicate is checked before waiting, so an event recorded earlier returns at once; a
    // timeout gives code 0 and E_ABORT.
    if (!m_events_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return m_ending_event.has_value(); })) {
        *code = 0;
        return E_ABORT;
    }
    *code = *m_ending_event;
    return S_OK;
}

}
