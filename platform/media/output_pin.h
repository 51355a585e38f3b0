#pragma once

// An output pin that delivers samples to an input pin through IMemInputPin. On connection it
// decides the allocator (DecideAllocator): the input pin's own, else a new one of the platform's,
// sized by the derived pin's DecideBufferSize. The Deliver... calls run on the pin's streaming
// thread; the allocator is committed while the filter is paused or running.

#include "platform/media/base_pin.h"

namespace tuvi::media {

class BaseOutputPin : public BasePin {
public:
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CompleteConnect(IPin* receive) override;
    HRESULT BreakConnect() override;
    HRESULT Active() override;
    HRESULT Inactive() override;

    // Asks `allocator` for buffers fit for the connection; `request` holds what the input pin
    // asked for (an alignment of at least 1).
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
    virtual HRESULT DecideAllocator(IMemInputPin* pin, com::ComPtr<IMemAllocator>& allocator);

    // A free sample of the connection's allocator; waits for one when all are out.
    HRESULT GetDeliveryBuffer(IMediaSample** sample);
    HRESULT Deliver(IMediaSample* sample);
    HRESULT DeliverEndOfStream();
    HRESULT DeliverBeginFlush();
    HRESULT DeliverEndFlush();
    HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

protected:
    BaseOutputPin(BaseFilter* filter, std::recursive_mutex& lock, std::u16string name);

    com::ComPtr<IMemInputPin> m_pInputPin;
    com::ComPtr<IMemAllocator> m_pAllocator;
};

}
