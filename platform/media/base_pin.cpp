/*
 * Implements the pin connection handshake. Connect checks this pin, then AgreeMediaType and
 * AttemptConnection pick a type, record the connection and call the other pin's ReceiveConnection,
 * which runs the same checks. CompleteConnect finishes each side, and any failure unwinds through
 * BreakConnect. Both entry points need the pin unconnected and the filter stopped, and both hold
 * the lock the pin shares with its filter. Reference counts are forwarded to the filter, so
 * references on a pin keep its filter alive.
 */
#include "platform/media/base_pin.h"

#include "platform/media/base_filter.h"
#include "platform/media/media_errors.h"

namespace tuvi::media {

BasePin::BasePin(BaseFilter* filter, std::recursive_mutex& lock, PIN_DIRECTION direction, std::u16string name)
    : m_pFilter(filter)
    , m_lock(lock)
    , m_direction(direction)
    , m_name(std::move(name))
{
}

HRESULT BasePin::QueryInterface(const Guid& iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid != com::IID_IUnknown && iid != IID_IPin) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IPin*>(this);
    return S_OK;
}

std::uint32_t BasePin::AddRef() { return m_pFilter->AddRef(); }

std::uint32_t BasePin::Release() { return m_pFilter->Release(); }

bool BasePin::filter_stopped() const
{
    // The state defaults to stopped, so a failing GetState counts as stopped.
    FILTER_STATE state = State_Stopped;
    m_pFilter->GetState(&state);
    return state == State_Stopped;
}

HRESULT BasePin::may_connect() const
{
    if (m_Connected)
        return VFW_E_ALREADY_CONNECTED;
    return filter_stopped() ? S_OK : VFW_E_NOT_STOPPED;
}

HRESULT BasePin::Connect(IPin* receive, const MediaType* type)
{
    if (!receive)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    const HRESULT result = may_connect();
    return FAILED(result) ? result : AgreeMediaType(receive, type);
}

// Tries the caller's type alone, or else the pin's own types and then the receiver's. A refusal
// that is not about the type (a pin that will not connect at all) is the answer when no type
// works, so that the caller learns why.
HRESULT BasePin::AgreeMediaType(IPin* receive, const MediaType* type)
{
    if (type)
        return AttemptConnection(receive, *type);
    std::vector<MediaType> candidates;
    EnumMediaTypes(candidates);
    std::vector<MediaType> theirs;
    receive->EnumMediaTypes(theirs);
    candidates.insert(candidates.end(), theirs.begin(), theirs.end());
    // Example: own types A and B, the receiver's type C; A fails with VFW_E_TYPE_NOT_ACCEPTED, B
    // with VFW_E_INVALID_DIRECTION, C with VFW_E_TYPE_NOT_ACCEPTED, and the result is B's refusal.
    // With no candidates at all, or only type refusals, VFW_E_NO_ACCEPTABLE_TYPES is returned.
    HRESULT refusal = VFW_E_NO_ACCEPTABLE_TYPES;
    for (const MediaType& candidate : candidates) {
        const HRESULT result = AttemptConnection(receive, candidate);
        if (SUCCEEDED(result))
            return result;
        if (result != VFW_E_TYPE_NOT_ACCEPTED && refusal == VFW_E_NO_ACCEPTABLE_TYPES)
            refusal = result;
    }
    return refusal;
}

// What both pins check before they take a connection: the other pin, then the type. A refusal
// undoes what CheckConnect set up.
HRESULT BasePin::check_connection(IPin* other, const MediaType& type)
{
    HRESULT result = CheckConnect(other);
    // Only an exact S_OK from CheckMediaType counts as acceptance; S_FALSE or an error both become
    // VFW_E_TYPE_NOT_ACCEPTED. The type is not checked when CheckConnect has already refused.
    if (SUCCEEDED(result) && CheckMediaType(type) != S_OK)
        result = VFW_E_TYPE_NOT_ACCEPTED;
    if (FAILED(result))
        BreakConnect();
    return result;
}

HRESULT BasePin::AttemptConnection(IPin* receive, const MediaType& type)
{
    HRESULT result = check_connection(receive, type);
    if (FAILED(result))
        return result;
    // The connection and type are recorded before the receiver is asked, and every later failure
    // clears them and calls BreakConnect, so a failed attempt leaves this pin unconnected.
    m_Connected = receive;
    SetMediaType(type);
    result = receive->ReceiveConnection(this, type);
    if (SUCCEEDED(result)) {
        result = CompleteConnect(receive);
        if (SUCCEEDED(result))
            return S_OK;
        // The receiver had accepted but this side's CompleteConnect failed, so the receiver is
        // disconnected too.
        receive->Disconnect();
    }
    m_Connected.reset();
    BreakConnect();
    return result;
}

HRESULT BasePin::ReceiveConnection(IPin* connector, const MediaType& type)
{
    if (!connector)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    // The receiving side applies the same checks as the connecting side: unconnected, filter
    // stopped, direction, then type.
    HRESULT result = may_connect();
    if (SUCCEEDED(result))
        result = check_connection(connector, type);
    if (FAILED(result))
        return result;
    m_Connected = connector;
    SetMediaType(type);
    result = CompleteConnect(connector);
    if (FAILED(result)) {
        m_Connected.reset();
        BreakConnect();
    }
    return result;
}

HRESULT BasePin::Disconnect()
{
    std::lock_guard lock(m_lock);
    if (!filter_stopped())
        return VFW_E_NOT_STOPPED;
    if (!m_Connected)
        return S_FALSE;
    // BreakConnect runs while m_Connected is still set, so an override can still reach the other
    // pin.
    BreakConnect();
    m_Connected.reset();
    return S_OK;
}

HRESULT BasePin::ConnectedTo(IPin** pin)
{
    if (!pin)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    *pin = m_Connected.get();
    if (!*pin)
        return VFW_E_NOT_CONNECTED;
    (*pin)->AddRef();
    return S_OK;
}

HRESULT BasePin::ConnectionMediaType(MediaType* type)
{
    if (!type)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    // An unconnected pin also clears the caller's type.
    if (!m_Connected) {
        *type = MediaType {};
        return VFW_E_NOT_CONNECTED;
    }
    *type = m_mt;
    return S_OK;
}

HRESULT BasePin::QueryPinInfo(PIN_INFO* info)
{
    if (!info)
        return E_POINTER;
    info->pFilter = m_pFilter;
    info->dir = m_direction;
    info->achName = m_name;
    return S_OK;
}

HRESULT BasePin::QueryDirection(PIN_DIRECTION* direction)
{
    if (!direction)
        return E_POINTER;
    *direction = m_direction;
    return S_OK;
}

HRESULT BasePin::QueryAccept(const MediaType& type) { return CheckMediaType(type) == S_OK ? S_OK : S_FALSE; }

HRESULT BasePin::EnumMediaTypes(std::vector<MediaType>& types)
{
    types.clear();
    for (int position = 0;; ++position) {
        MediaType type;
        // Stops at the first position that GetMediaType does not answer with S_OK, whether end of
        // list or error; with the default GetMediaType the list is empty.
        if (GetMediaType(position, &type) != S_OK)
            return S_OK;
        types.push_back(std::move(type));
    }
}

HRESULT BasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    m_tStart = start;
    m_tStop = stop;
    m_dRate = rate;
    return S_OK;
}

HRESULT BasePin::GetMediaType(int, MediaType*) { return VFW_S_NO_MORE_ITEMS; }

HRESULT BasePin::SetMediaType(const MediaType& type)
{
    m_mt = type;
    return S_OK;
}

HRESULT BasePin::CheckConnect(IPin* pin)
{
    PIN_DIRECTION theirs = PINDIR_INPUT;
    const HRESULT result = pin->QueryDirection(&theirs);
    if (FAILED(result))
        return result;
    // Two outputs or two inputs are refused; if the other pin cannot report its direction, its
    // error is returned.
    return theirs == m_direction ? VFW_E_INVALID_DIRECTION : S_OK;
}

HRESULT BasePin::BreakConnect() { return S_OK; }

HRESULT BasePin::CompleteConnect(IPin*) { return S_OK; }

HRESULT BasePin::Active() { return S_OK; }

HRESULT BasePin::Inactive() { return S_OK; }

}
