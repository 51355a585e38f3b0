#pragma once

// What every filter shares: its identity, its name and graph, its state, the filter lock, and
// reference counting. A derived filter lists its pins (GetPinCount, GetPin) and may answer for
// more interfaces (NonDelegatingQueryInterface). State changes run on the thread that controls
// the graph, under the filter lock; the base starts and stops the connected pins with them.
// Filters are made by their class factory (or by a program with new) holding one reference and
// destroyed by their last Release.

#include "platform/com/module.h"
#include "platform/media/filter.h"
#include "platform/media/filter_setup.h"

#include <atomic>
#include <mutex>

namespace tuvi::media {

class BasePin;
class FilterMapper;

class BaseFilter : public IBaseFilter {
public:
    // Answers through NonDelegatingQueryInterface.
    HRESULT QueryInterface(const Guid& iid, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // IUnknown and IBaseFilter; E_NOINTERFACE for anything else.
    virtual HRESULT NonDelegatingQueryInterface(const Guid& iid, void** out);

    HRESULT GetClassID(Guid* clsid) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(FILTER_STATE* state) override;
    HRESULT EnumPins(std::vector<com::ComPtr<IPin>>& pins) override;
    HRESULT FindPin(const std::u16string& name, IPin** pin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, const std::u16string& name) override;

    virtual int GetPinCount() = 0;
    // Pin n from 0, or null.
    virtual BasePin* GetPin(int n) = 0;
    // What registering a filter object (Register) puts into the filter mapper; none by default.
    virtual const FilterSetup* GetSetupData();

    // Registers what GetSetupData gives with `mapper`; S_FALSE when it gives none.
    HRESULT Register(FilterMapper& mapper);
    HRESULT Unregister(FilterMapper& mapper);

    // Reports an event to the graph's IMediaEventSink; E_NOTIMPL outside a graph.
    HRESULT NotifyEvent(long code, std::intptr_t param1, std::intptr_t param2);

    // Counts this filter among the module's live objects until it is destroyed.
    void count_in(com::Module& module) { m_module_lock = com::ModuleLock(module); }

protected:
    explicit BaseFilter(const Guid& clsid);
    virtual ~BaseFilter() = default;
    BaseFilter(const BaseFilter&) = delete;
    BaseFilter& operator=(const BaseFilter&) = delete;

    Guid m_clsid;
    // Guards state and connections.
    std::recursive_mutex m_csFilter;
    std::atomic<FILTER_STATE> m_State { State_Stopped };

private:
    // Guards the graph and the name apart from the filter lock, so that a streaming thread can
    // report an event while the controlling thread, holding the filter lock, waits for it to end.
    mutable std::mutex m_graph_mutex;
    IFilterGraph* m_pGraph { nullptr };
    std::u16string m_pName;

    std::atomic<std::uint32_t> m_references { 1 };
    com::ModuleLock m_module_lock;
};

// A filter that answers for one interface more than IBaseFilter (a source's IFileSourceFilter, a
// renderer's IFileSinkFilter), counted and asked for through the filter.
template <class Extra>
class BaseFilterWith : public BaseFilter, public Extra {
public:
    HRESULT QueryInterface(const Guid& iid, void** out) override { return BaseFilter::QueryInterface(iid, out); }
    std::uint32_t AddRef() override { return BaseFilter::AddRef(); }
    std::uint32_t Release() override { return BaseFilter::Release(); }

    HRESULT NonDelegatingQueryInterface(const Guid& iid, void** out) override
    {
        if (!out || iid != Extra::iid)
            return BaseFilter::NonDelegatingQueryInterface(iid, out);
        AddRef();
        *out = static_cast<Extra*>(this);
        return com::S_OK;
    }

protected:
    using BaseFilter::BaseFilter;
};

}
