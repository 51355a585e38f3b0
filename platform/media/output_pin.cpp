/*
 * Implements the sending side of a pin connection. CheckConnect keeps the receiver's IMemInputPin,
 * and CompleteConnect then decides the allocator for the connection. Active and Inactive commit
 * and decommit that allocator. Samples go through the IMemInputPin; stream notifications go
 * through the connected IPin.
 */
#include "platform/media/output_pin.h"

#include "platform/media/media_errors.h"

namespace tuvi::media {

BaseOutputPin::BaseOutputPin(BaseFilter* filter, std::recursive_mutex& lock, std::u16string name)
    : BasePin(filter, lock, PINDIR_OUTPUT, std::move(name))
{
}

// Stream notifications travel downstream to input pins, so an output pin refuses them.
HRESULT BaseOutputPin::EndOfStream() { return E_UNEXPECTED; }

HRESULT BaseOutputPin::BeginFlush() { return E_UNEXPECTED; }

HRESULT BaseOutputPin::EndFlush() { return E_UNEXPECTED; }

HRESULT BaseOutputPin::CheckConnect(IPin* pin)
{
    const HRESULT result = BasePin::CheckConnect(pin);
    if (FAILED(result))
        return result;
    // A receiver without IMemInputPin fails the check with E_NOINTERFACE.
    m_pInputPin = com::ComPtr<IPin>(pin).query<IMemInputPin>();
    return m_pInputPin ? S_OK : E_NOINTERFACE;
}

HRESULT BaseOutputPin::CompleteConnect(IPin*) { return DecideAllocator(m_pInputPin.get(), m_pAllocator); }

HRESULT BaseOutputPin::DecideAllocator(IMemInputPin* pin, com::ComPtr<IMemAllocator>& allocator)
{
    ALLOCATOR_PROPERTIES request;
    // A pin without requirements asks for nothing, which is a zeroed request. An alignment of 0 is
    // raised to 1.
    if (pin->GetAllocatorRequirements(&request) == E_NOTIMPL)
        request = {};
    if (request.cbAlign == 0)
        request.cbAlign = 1;
    IMemAllocator* theirs = nullptr;
    if (SUCCEEDED(pin->GetAllocator(&theirs))) {
        // adopt takes over the reference that GetAllocator added.
        allocator = com::ComPtr<IMemAllocator>::adopt(theirs);
        // A copy of the request, so that a failed attempt leaves the original unchanged for the
        // fallback allocator.
        ALLOCATOR_PROPERTIES asked = request;
        if (SUCCEEDED(DecideBufferSize(allocator.get(), &asked)) && SUCCEEDED(pin->NotifyAllocator(allocator.get(), false)))
            return S_OK;
    }
    allocator = make_memory_allocator();
    HRESULT result = DecideBufferSize(allocator.get(), &request);
    if (SUCCEEDED(result))
        result = pin->NotifyAllocator(allocator.get(), false);
    // On failure, no allocator is left, so Active later reports VFW_E_NO_ALLOCATOR.
    if (FAILED(result))
        allocator.reset();
    return result;
}

HRESULT BaseOutputPin::BreakConnect()
{
    if (m_pAllocator) {
        m_pAllocator->Decommit();
        m_pAllocator.reset();
    }
    m_pInputPin.reset();
    return S_OK;
}

// The allocator is committed while streaming, so GetDeliveryBuffer can hand out samples.
HRESULT BaseOutputPin::Active() { return m_pAllocator ? m_pAllocator->Commit() : VFW_E_NO_ALLOCATOR; }

HRESULT BaseOutputPin::Inactive() { return m_pAllocator ? m_pAllocator->Decommit() : S_OK; }

HRESULT BaseOutputPin::GetDeliveryBuffer(IMediaSample** sample)
{
    if (!m_pAllocator)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->GetBuffer(sample);
}

HRESULT BaseOutputPin::Deliver(IMediaSample* sample)
{
    if (!m_pInputPin)
        return VFW_E_NOT_CONNECTED;
    return m_pInputPin->Receive(sample);
}

HRESULT BaseOutputPin::DeliverEndOfStream() { return m_Connected ? m_Connected->EndOfStream() : VFW_E_NOT_CONNECTED; }

HRESULT BaseOutputPin::DeliverBeginFlush() { return m_Connected ? m_Connected->BeginFlush() : VFW_E_NOT_CONNECTED; }

HRESULT BaseOutputPin::DeliverEndFlush() { return m_Connected ? m_Connected->EndFlush() : VFW_E_NOT_CONNECTED; }

HRESULT BaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    return m_Connected ? m_Connected->NewSegment(start, stop, rate) : VFW_E_NOT_CONNECTED;
}

}

