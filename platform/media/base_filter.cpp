/*
 * Implements the behaviour every filter shares: interface lookup, reference counting that deletes
 * the filter at zero, stopped/paused/running transitions that activate or deactivate connected
 * pins, pin lookup, graph membership, registration and event reporting. Pins come from the derived
 * class's GetPinCount and GetPin. State changes hold m_csFilter, which is recursive so that Run
 * can call Pause while holding it.
 */
#include "platform/media/base_filter.h"

#include "platform/media/base_pin.h"
#include "platform/media/filter_mapper.h"
#include "platform/media/media_errors.h"

namespace tuvi::media {

BaseFilter::BaseFilter(const Guid& clsid)
    : m_clsid(clsid)
{
}

HRESULT BaseFilter::QueryInterface(const Guid& iid, void** out) { return NonDelegatingQueryInterface(iid, out); }

std::uint32_t BaseFilter::AddRef() { return m_references.fetch_add(1) + 1; }

std::uint32_t BaseFilter::Release()
{
    // fetch_sub returns the count before the decrement, so left is the count after it; the call
    // that takes it from 1 to 0 deletes the filter, and no member may be touched after that.
    const std::uint32_t left = m_references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

HRESULT BaseFilter::NonDelegatingQueryInterface(const Guid& iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid != com::IID_IUnknown && iid != IID_IBaseFilter) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IBaseFilter*>(this);
    return S_OK;
}

HRESULT BaseFilter::GetClassID(Guid* clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

HRESULT BaseFilter::Stop()
{
    std::lock_guard lock(m_csFilter);
    HRESULT result = S_OK;
    if (m_State != State_Stopped) {
        // Every connected pin is made inactive even after one fails; the first failure is
        // returned, and the filter is recorded as stopped either way.
        for (int n = 0; n < GetPinCount(); ++n) {
            BasePin* pin = GetPin(n);
            if (pin && pin->IsConnected()) {
                const HRESULT stopped = pin->Inactive();
                if (FAILED(stopped) && result == S_OK)
                    result = stopped;
            }
        }
    }
    m_State = State_Stopped;
    return result;
}

HRESULT BaseFilter::Pause()
{
    std::lock_guard lock(m_csFilter);
    // Pins are activated only when leaving the stopped state; from running the state simply drops
    // to paused. A failing pin returns at once and leaves the state unchanged, with pins activated
    // before it still active.
    if (m_State == State_Stopped) {
        for (int n = 0; n < GetPinCount(); ++n) {
            BasePin* pin = GetPin(n);
            if (pin && pin->IsConnected()) {
                const HRESULT started = pin->Active();
                if (FAILED(started))
                    return started;
            }
        }
    }
    m_State = State_Paused;
    return S_OK;
}

HRESULT BaseFilter::Run(REFERENCE_TIME)
{
    std::lock_guard lock(m_csFilter);
    // From stopped, Pause runs first, re-entering the lock, so the pins are activated; from paused
    // the state goes straight to running. The start time is not used.
    if (m_State == State_Stopped) {
        const HRESULT paused = Pause();
        if (FAILED(paused))
            return paused;
    }
    m_State = State_Running;
    return S_OK;
}

HRESULT BaseFilter::GetState(FILTER_STATE* state)
{
    if (!state)
        return E_POINTER;
    *state = m_State;
    return S_OK;
}

HRESULT BaseFilter::EnumPins(std::vector<com::ComPtr<IPin>>& pins)
{
    pins.clear();
    for (int n = 0; n < GetPinCount(); ++n)
        if (BasePin* pin = GetPin(n))
            pins.emplace_back(pin);
    return S_OK;
}

HRESULT BaseFilter::FindPin(const std::u16string& name, IPin** pin)
{
    if (!pin)
        return E_POINTER;
    *pin = nullptr;
    for (int n = 0; n < GetPinCount(); ++n) {
        BasePin* candidate = GetPin(n);
        if (candidate && candidate->Name() == name) {
            // The caller gets an added reference on the first pin whose name matches exactly.
            candidate->AddRef();
            *pin = candidate;
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT BaseFilter::QueryFilterInfo(FILTER_INFO* info)
{
    if (!info)
        return E_POINTER;
    std::lock_guard lock(m_graph_mutex);
    info->achName = m_pName;
    info->pGraph = m_pGraph;
    return S_OK;
}

HRESULT BaseFilter::JoinFilterGraph(IFilterGraph* graph, const std::u16string& name)
{
    std::lock_guard lock(m_graph_mutex);
    m_pGraph = graph;
    // Leaving a graph also clears the name, so QueryFilterInfo then reports neither.
    m_pName = graph ? name : std::u16string();
    return S_OK;
}

const FilterSetup* BaseFilter::GetSetupData() { return nullptr; }

HRESULT BaseFilter::Register(FilterMapper& mapper)
{
    const FilterSetup* setup = GetSetupData();
    if (!setup)
        return S_FALSE;
    return mapper.RegisterFilter(*setup);
}

HRESULT BaseFilter::Unregister(FilterMapper& mapper)
{
    const FilterSetup* setup = GetSetupData();
    if (!setup)
        return S_FALSE;
    return mapper.UnregisterFilter(setup->clsID);
}

HRESULT BaseFilter::NotifyEvent(long code, std::intptr_t param1, std::intptr_t param2)
{
    com::ComPtr<IMediaEventSink> sink;
    {
        std::lock_guard lock(m_graph_mutex);
        // Only the sink lookup holds m_graph_mutex; Notify runs after the lock is released, so the
        // graph's handler never runs under this filter's graph lock.
        sink = com::ComPtr<IFilterGraph>(m_pGraph).query<IMediaEventSink>();
    }
    return sink ? sink->Notify(code, param1, param2) : E_NOTIMPL;
}

}
