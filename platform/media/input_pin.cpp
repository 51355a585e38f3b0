/*
 * Implements the receiving side of a pin connection on top of BasePin. The allocator an output pin
 * settles on is stored under the filter's lock. Receive screens each sample before a derived pin
 * handles it, and flushing is a flag that Receive reads. Breaking the connection and going
 * inactive both decommit the allocator; only breaking the connection drops it.
 */
#include "platform/media/input_pin.h"

#include "platform/media/base_filter.h"
#include "platform/media/media_errors.h"

namespace tuvi::media {

BaseInputPin::BaseInputPin(BaseFilter* filter, std::recursive_mutex& lock, std::u16string name)
    : BasePin(filter, lock, PINDIR_INPUT, std::move(name))
{
}

HRESULT BaseInputPin::QueryInterface(const Guid& iid, void** out)
{
    if (out && iid == IID_IMemInputPin) {
        AddRef();
        *out = static_cast<IMemInputPin*>(this);
        return S_OK;
    }
    return BasePin::QueryInterface(iid, out);
}

// Both bases resolve AddRef and Release to BasePin's, so a reference taken through IMemInputPin
// counts on the same pin.
std::uint32_t BaseInputPin::AddRef() { return BasePin::AddRef(); }

std::uint32_t BaseInputPin::Release() { return BasePin::Release(); }

HRESULT BaseInputPin::GetAllocator(IMemAllocator** allocator)
{
    if (!allocator)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    // The allocator is made on first request and kept, so later calls return the same one. Each
    // call adds a reference that the caller must release.
    if (!m_pAllocator)
        m_pAllocator = make_memory_allocator();
    *allocator = m_pAllocator.get();
    (*allocator)->AddRef();
    return S_OK;
}

HRESULT BaseInputPin::NotifyAllocator(IMemAllocator* allocator, bool read_only)
{
    if (!allocator)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    // Replaces any allocator the pin had, including one GetAllocator made, with the one the output
    // pin decided on.
    m_pAllocator = allocator;
    m_bReadOnly = read_only;
    return S_OK;
}

HRESULT BaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

HRESULT BaseInputPin::Receive(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    if (!IsConnected())
        return VFW_E_NOT_CONNECTED;
    // The checks run in order: a null sample, then no connection, then a stopped filter, then
    // flushing. A sample is dropped with S_FALSE only once the pin is connected and the filter
    // streams.
    if (filter_stopped())
        return VFW_E_WRONG_STATE;
    if (m_bFlushing)
        return S_FALSE;
    std::unique_ptr<MediaType> change;
    // A type the sample carries becomes the connection's type only if CheckMediaType gives exactly
    // S_OK.
    if (sample->GetMediaType(change) == S_OK) {
        if (CheckMediaType(*change) != S_OK)
            return VFW_E_TYPE_NOT_ACCEPTED;
        SetMediaType(*change);
    }
    return S_OK;
}

HRESULT BaseInputPin::EndOfStream() { return S_OK; }

HRESULT BaseInputPin::BeginFlush()
{
    // The flag is atomic because the controlling thread sets it while the streaming thread reads
    // it in Receive.
    m_bFlushing = true;
    return S_OK;
}

HRESULT BaseInputPin::EndFlush()
{
    m_bFlushing = false;
    return S_OK;
}

HRESULT BaseInputPin::BreakConnect()
{
    if (m_pAllocator) {
        m_pAllocator->Decommit();
        m_pAllocator.reset();
    }
    return S_OK;
}

HRESULT BaseInputPin::Inactive()
{
    // The allocator is kept here so the next start can commit the same one.
    if (m_pAllocator)
        m_pAllocator->Decommit();
    return S_OK;
}

}
