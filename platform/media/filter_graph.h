#pragma once

// The filter graph: holds filters under names unique in it, connects their pins, and renders an
// output pin by itself. Rendering asks the filter mapper for the registered filters whose input
// takes one of the pin's types, tries them in order of merit (each made by its class identifier,
// added under its registered name, and kept only when a connection succeeds), and goes on with
// their output pins until filters without outputs (renderers) end every branch. A filter that
// refuses the connection (for instance in CheckConnect) is taken out again and the next is tried.
//
// The graph is controlled from one thread: adding, connecting, rendering, Run, Stop and
// WaitForCompletion. Filters report events (IMediaEventSink::Notify) from their streaming threads.
//
// A program that brings its own renderer (the player's sound device) adds it first and renders
// with AM_RENDEREX_RENDERTOEXISTINGRENDERERS: then the branches end only in renderers already in
// the graph, which count as MERIT_PREFERRED, the merit of a platform's renderer, and registered
// filters that lead on are tried among them by merit. A filter that was in the graph before the
// render is never taken out by it, whatever fails.
// It holds a reference to every filter it has; filters hold none on it.

#include "platform/com/object.h"
#include "platform/media/filter.h"
#include "platform/media/filter_setup.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace tuvi::media {

// RenderEx: end every branch in a renderer already in the graph, never in a registered one.
inline constexpr std::uint32_t AM_RENDEREX_RENDERTOEXISTINGRENDERERS = 0x01;

// The filter whose input pin `output` is connected to; null when it is not connected.
com::ComPtr<IBaseFilter> filter_after(IPin* output);

class FilterGraph final : public com::Object<IFilterGraph, IMediaEventSink> {
public:
    FilterGraph();
    ~FilterGraph() override;

    HRESULT AddFilter(IBaseFilter* filter, const std::u16string& name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT EnumFilters(std::vector<com::ComPtr<IBaseFilter>>& filters) override;
    HRESULT FindFilterByName(const std::u16string& name, IBaseFilter** filter) override;
    HRESULT ConnectDirect(IPin* output, IPin* input, const MediaType* type) override;
    HRESULT Disconnect(IPin* pin) override;

    HRESULT Notify(long code, std::intptr_t param1, std::intptr_t param2) override;

    // Connects `output` to renderers through registered filters; VFW_E_CANNOT_RENDER when no
    // chain of them reaches a renderer.
    HRESULT Render(IPin* output);
    // Render with flags (AM_RENDEREX_...); 0 is Render.
    HRESULT RenderEx(IPin* output, std::uint32_t flags);

    // Starts every filter: first all are paused, then all run, sources (filters without input
    // pins) last, so that samples meet filters ready for them.
    HRESULT Run();
    // Stops every filter, sources first.
    HRESULT Stop();
    // Waits until every renderer reported EC_COMPLETE or a filter reported EC_ERRORABORT, or
    // `timeout_ms` passes (E_ABORT). `code` gets the event that ended the wait.
    HRESULT WaitForCompletion(long timeout_ms, long* code);

private:
    struct RenderPlan;
    struct Candidate;

    std::vector<Candidate> candidates_for(IPin* output, const RenderPlan& plan) const;
    HRESULT render_pin(IPin* output, int depth, const RenderPlan& plan);
    bool try_filter(IPin* output, IBaseFilter* filter, int depth, const RenderPlan& plan);
    void remove_downstream(IPin* output, const RenderPlan& plan);
    std::u16string unique_name(const std::u16string& name) const;
    // The filters ordered so that those without input pins come last.
    std::vector<com::ComPtr<IBaseFilter>> sources_last() const;

    std::vector<std::pair<com::ComPtr<IBaseFilter>, std::u16string>> m_filters;

    std::mutex m_events_mutex;
    std::condition_variable m_events_changed;
    int m_renderers_running { 0 };
    std::optional<long> m_ending_event;
};

}
