/*
 * Splits a one-in, one-out filter into two pins and a receive path. The pins forward each
 * connection step to the filter's virtual hooks, and the receive path turns each input sample into
 * one output sample. The input pin checks types through CheckInputType and, once the output is
 * connected, CheckTransform. The output pin connects only after the input, and its proposals come
 * from GetMediaType. Both pins share the filter lock for connection calls. Receive, EndOfStream
 * and EndFlush serialize on m_csReceive.
 */
#include "platform/media/transform_filter.h"

#include "platform/media/media_errors.h"

namespace tuvi::media {

TransformInputPin::TransformInputPin(TransformFilter* filter, std::recursive_mutex& lock)
    : BaseInputPin(filter, lock, u"XForm In")
    , m_pTransformFilter(filter)
{
}

HRESULT TransformInputPin::CheckMediaType(const MediaType& type)
{
    // Any answer but S_OK, S_FALSE included, rejects the type.
    HRESULT result = m_pTransformFilter->CheckInputType(&type);
    if (result != S_OK)
        return result;
    // Pin 1 is the output. When the output is already connected, as on a reconnect of the input,
    // the new input type must still convert to the output's current type.
    BasePin* output = m_pTransformFilter->GetPin(1);
    if (output && output->IsConnected())
        return m_pTransformFilter->CheckTransform(&type, &output->CurrentMediaType());
    return S_OK;
}

HRESULT TransformInputPin::SetMediaType(const MediaType& type)
{
    // The base result is ignored; the filter's hook gives the answer.
    BaseInputPin::SetMediaType(type);
    return m_pTransformFilter->SetMediaType(PINDIR_INPUT, type);
}

HRESULT TransformInputPin::CheckConnect(IPin* pin)
{
    const HRESULT result = m_pTransformFilter->CheckConnect(PINDIR_INPUT, pin);
    // The filter's hook runs first, and the base check runs only when the hook did not fail.
    return FAILED(result) ? result : BaseInputPin::CheckConnect(pin);
}

HRESULT TransformInputPin::BreakConnect()
{
    // The filter hears of the break before the base pin tears the connection down.
    m_pTransformFilter->BreakConnect(PINDIR_INPUT);
    return BaseInputPin::BreakConnect();
}

HRESULT TransformInputPin::CompleteConnect(IPin* receive)
{
    const HRESULT result = m_pTransformFilter->CompleteConnect(PINDIR_INPUT, receive);
    return FAILED(result) ? result : BaseInputPin::CompleteConnect(receive);
}

HRESULT TransformInputPin::Receive(IMediaSample* sample)
{
    // The receive lock is held through the base checks, Transform and the downstream Deliver. That
    // makes EndOfStream and EndFlush wait for a sample still in progress.
    std::lock_guard lock(m_pTransformFilter->m_csReceive);
    // Any answer but S_OK from the base pin is passed back without a transform.
    const HRESULT result = BaseInputPin::Receive(sample);
    if (result != S_OK)
        return result;
    return m_pTransformFilter->Receive(sample);
}

HRESULT TransformInputPin::EndOfStream()
{
    std::lock_guard lock(m_pTransformFilter->m_csReceive);
    // Under the receive lock, so end of stream goes downstream only after the sample being
    // delivered. The base pin's EndOfStream is not called.
    return m_pTransformFilter->m_pOutput->DeliverEndOfStream();
}

HRESULT TransformInputPin::BeginFlush()
{
    // This takes no receive lock, so it does not wait for a sample in progress. The base pin is
    // put into flushing before the flush is passed downstream.
    BaseInputPin::BeginFlush();
    return m_pTransformFilter->m_pOutput->DeliverBeginFlush();
}

HRESULT TransformInputPin::EndFlush()
{
    // Waits for a sample still in the receive path before the flush ends.
    std::lock_guard lock(m_pTransformFilter->m_csReceive);
    BaseInputPin::EndFlush();
    return m_pTransformFilter->m_pOutput->DeliverEndFlush();
}

HRESULT TransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    BaseInputPin::NewSegment(start, stop, rate);
    // The segment is recorded on this pin and then passed on unchanged.
    return m_pTransformFilter->m_pOutput->DeliverNewSegment(start, stop, rate);
}

TransformOutputPin::TransformOutputPin(TransformFilter* filter, std::recursive_mutex& lock)
    : BaseOutputPin(filter, lock, u"XForm Out")
    , m_pTransformFilter(filter)
{
}

HRESULT TransformOutputPin::CheckMediaType(const MediaType& type)
{
    // Pin 0 is the input. Output types are judged against the input's type, so nothing is accepted
    // before the input connects.
    BasePin* input = m_pTransformFilter->GetPin(0);
    if (!input || !input->IsConnected())
        return E_UNEXPECTED;
    return m_pTransformFilter->CheckTransform(&input->CurrentMediaType(), &type);
}

HRESULT TransformOutputPin::GetMediaType(int position, MediaType* type)
{
    // The proposed output types come only from the derived filter.
    return m_pTransformFilter->GetMediaType(position, type);
}

HRESULT TransformOutputPin::SetMediaType(const MediaType& type)
{
    BaseOutputPin::SetMediaType(type);
    return m_pTransformFilter->SetMediaType(PINDIR_OUTPUT, type);
}

// The output cannot connect before the input: its type follows from the input's.
HRESULT TransformOutputPin::CheckConnect(IPin* pin)
{
    BasePin* input = m_pTransformFilter->GetPin(0);
    if (!input || !input->IsConnected())
        return E_UNEXPECTED;
    // The filter's hook runs first, and the base check runs only when the hook did not fail.
    const HRESULT result = m_pTransformFilter->CheckConnect(PINDIR_OUTPUT, pin);
    return FAILED(result) ? result : BaseOutputPin::CheckConnect(pin);
}

HRESULT TransformOutputPin::BreakConnect()
{
    m_pTransformFilter->BreakConnect(PINDIR_OUTPUT);
    return BaseOutputPin::BreakConnect();
}

HRESULT TransformOutputPin::CompleteConnect(IPin* receive)
{
    const HRESULT result = m_pTransformFilter->CompleteConnect(PINDIR_OUTPUT, receive);
    return FAILED(result) ? result : BaseOutputPin::CompleteConnect(receive);
}

HRESULT TransformOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    // Allocator sizing is left wholly to the derived filter.
    return m_pTransformFilter->DecideBufferSize(allocator, request);
}

// Both pins share m_csFilter, which BaseFilter owns, so it exists before either pin is built.
TransformFilter::TransformFilter(const Guid& clsid)
    : BaseFilter(clsid)
    , m_pInput(std::make_unique<TransformInputPin>(this, m_csFilter))
    , m_pOutput(std::make_unique<TransformOutputPin>(this, m_csFilter))
{
}

int TransformFilter::GetPinCount() { return 2; }

BasePin* TransformFilter::GetPin(int n)
{
    if (n == 0)
        return m_pInput.get();
    if (n == 1)
        return m_pOutput.get();
    return nullptr;
}

HRESULT TransformFilter::CheckConnect(PIN_DIRECTION, IPin*) { return S_OK; }

HRESULT TransformFilter::BreakConnect(PIN_DIRECTION) { return S_OK; }

HRESULT TransformFilter::CompleteConnect(PIN_DIRECTION, IPin*) { return S_OK; }

HRESULT TransformFilter::SetMediaType(PIN_DIRECTION, const MediaType&) { return S_OK; }

// Gets one output buffer per input sample. A Transform answer of S_FALSE drops the output but
// returns S_OK, so upstream keeps sending. A failure is returned, and anything else is delivered.
// The output reference is released when `out` leaves scope, after Deliver.
HRESULT TransformFilter::Receive(IMediaSample* sample)
{
    IMediaSample* raw = nullptr;
    HRESULT result = m_pOutput->GetDeliveryBuffer(&raw);
    if (FAILED(result))
        return result;
    // adopt takes over the reference that GetDeliveryBuffer returned.
    const com::ComPtr<IMediaSample> out = com::ComPtr<IMediaSample>::adopt(raw);
    result = Transform(sample, out.get());
    if (result == S_FALSE)
        return S_OK;
    if (FAILED(result))
        return result;
    return m_pOutput->Deliver(out.get());
}

}
