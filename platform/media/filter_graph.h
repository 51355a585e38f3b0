#pragma once

// The filter graph: holds filters under names unique in it, connects their pins, runs and stops
// them, and gathers their events. Choosing filters to connect a pin to renderers is the graph
// builder's work (graph_builder.h), apart from this.
//
// The graph is controlled from one thread: adding, connecting, Run, Stop and WaitForCompletion.
// Filters report events (IMediaEventSink::Notify) from their streaming threads.
// It holds a reference to every filter it has; filters hold none on it.

#include "platform/com/object.h"
#include "platform/media/filter.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace tuvi::media {

class FilterGraph final : public com::Object<IFilterGraph, IMediaEventSink> {
public:
    ~FilterGraph() override;

    HRESULT AddFilter(IBaseFilter* filter, const std::u16string& name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT EnumFilters(std::vector<com::ComPtr<IBaseFilter>>& filters) override;
    HRESULT FindFilterByName(const std::u16string& name, IBaseFilter** filter) override;
    HRESULT ConnectDirect(IPin* output, IPin* input, const MediaType* type) override;
    HRESULT Disconnect(IPin* pin) override;

    HRESULT Notify(long code, std::intptr_t param1, std::intptr_t param2) override;

    // Starts every filter: first all are paused, then all run, sources (filters without input
    // pins) last, so that samples meet filters ready for them.
    HRESULT Run();
    // Stops every filter, sources first.
    HRESULT Stop();
    // Waits until every renderer reported EC_COMPLETE or a filter reported EC_ERRORABORT, or
    // `timeout_ms` passes (E_ABORT). `code` gets the event that ended the wait.
    HRESULT WaitForCompletion(long timeout_ms, long* code);

private:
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
