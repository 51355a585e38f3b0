#pragma once

// A filter with one input pin "XForm In" and one output pin "XForm Out" that turns every input
// sample into one output sample. A derived filter fills the slots below; the base does the rest:
// the pins, type checks on both pins, allocator negotiation, and the receive path, which takes an
// output sample for each input sample, calls Transform under the receive lock on the upstream
// streaming thread, and delivers the output when Transform answers S_OK (also when its length is
// 0); S_FALSE drops it. End of stream, flushes and new segments pass through to the output pin.
// Streaming start and stop keep nothing of their own: what a derived filter holds between samples
// survives stops, flushes and seeks.

#include "platform/media/base_filter.h"
#include "platform/media/input_pin.h"
#include "platform/media/output_pin.h"

#include <memory>

namespace tuvi::media {

class TransformFilter;

class TransformInputPin final : public BaseInputPin {
public:
    TransformInputPin(TransformFilter* filter, std::recursive_mutex& lock);

    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT SetMediaType(const MediaType& type) override;
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* receive) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

private:
    TransformFilter* m_pTransformFilter { nullptr };
};

class TransformOutputPin final : public BaseOutputPin {
public:
    TransformOutputPin(TransformFilter* filter, std::recursive_mutex& lock);

    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT GetMediaType(int position, MediaType* type) override;
    HRESULT SetMediaType(const MediaType& type) override;
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* receive) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

private:
    TransformFilter* m_pTransformFilter { nullptr };
};

class TransformFilter : public BaseFilter {
public:
    int GetPinCount() override;
    BasePin* GetPin(int n) override;

    // The slots a derived filter fills.
    virtual HRESULT Transform(IMediaSample* in, IMediaSample* out) = 0;
    virtual HRESULT CheckInputType(const MediaType* type) = 0;
    virtual HRESULT CheckTransform(const MediaType* in, const MediaType* out) = 0;
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
    virtual HRESULT GetMediaType(int position, MediaType* type) = 0;
    // Called by either pin before it connects to `pin`; S_OK by default.
    virtual HRESULT CheckConnect(PIN_DIRECTION direction, IPin* pin);
    virtual HRESULT BreakConnect(PIN_DIRECTION direction);
    virtual HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* receive);
    virtual HRESULT SetMediaType(PIN_DIRECTION direction, const MediaType& type);

    // The receive path of the input pin; see above.
    virtual HRESULT Receive(IMediaSample* sample);

protected:
    explicit TransformFilter(const Guid& clsid);

    // Both exist from construction on.
    std::unique_ptr<TransformInputPin> m_pInput;
    std::unique_ptr<TransformOutputPin> m_pOutput;
    // Held while a sample is transformed and delivered.
    std::mutex m_csReceive;

private:
    friend class TransformInputPin;
};

}
