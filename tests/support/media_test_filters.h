#pragma once

// Filters for tests of the media pipeline, driven by the test's own thread:
// - SampleSource: one output pin "Output" that offers one media type and delivers the buffers the
//   test pushes, with the times and flags it gives; the test's thread is the streaming thread.
//   Unlike the platform's PushSource (PCM only, buffers of whole frames it sizes and stamps
//   itself), it offers any type in buffers of the test's sizes, one sample a push, so that tests
//   can show type refusals and buffer negotiation.
// - SampleSink: a renderer with one input pin "Input" that takes the types a predicate accepts
//   and records every sample it receives and each end of stream, which it reports to its graph
//   (EC_COMPLETE).

#include "platform/media/base_filter.h"
#include "platform/media/input_pin.h"
#include "platform/media/media_errors.h"
#include "platform/media/output_pin.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tuvi::test {

using namespace tuvi::media;

inline constexpr com::Guid CLSID_SampleSource = com::guid("{6E1C2C4A-3F1B-4B8E-9C55-0F2B7C1D0A01}");
inline constexpr com::Guid CLSID_SampleSink = com::guid("{6E1C2C4A-3F1B-4B8E-9C55-0F2B7C1D0A02}");

class SourcePin final : public BaseOutputPin {
public:
    SourcePin(BaseFilter* filter, std::recursive_mutex& lock, MediaType type, ALLOCATOR_PROPERTIES buffers)
        : BaseOutputPin(filter, lock, u"Output")
        , m_type(std::move(type))
        , m_buffers(buffers)
    {
    }

    HRESULT CheckMediaType(const MediaType& type) override { return type == m_type ? com::S_OK : VFW_E_TYPE_NOT_ACCEPTED; }
    HRESULT GetMediaType(int position, MediaType* type) override
    {
        if (position != 0)
            return VFW_S_NO_MORE_ITEMS;
        *type = m_type;
        return com::S_OK;
    }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override
    {
        ALLOCATOR_PROPERTIES wanted = m_buffers;
        wanted.cbAlign = request->cbAlign;
        ALLOCATOR_PROPERTIES actual;
        return allocator->SetProperties(&wanted, &actual);
    }

private:
    MediaType m_type;
    ALLOCATOR_PROPERTIES m_buffers;
};

class SampleSource final : public BaseFilter {
public:
    // Offers `type` in `buffers` (count and size; alignment from the input pin).
    SampleSource(MediaType type, ALLOCATOR_PROPERTIES buffers = { 4, 4096, 1, 0 })
        : BaseFilter(CLSID_SampleSource)
        , m_pin(std::make_unique<SourcePin>(this, m_csFilter, std::move(type), buffers))
    {
    }

    int GetPinCount() override { return 1; }
    BasePin* GetPin(int n) override { return n == 0 ? m_pin.get() : nullptr; }
    SourcePin* pin() { return m_pin.get(); }

    // Delivers `bytes` as one sample stamped [start, stop) and a sync point.
    HRESULT push(const std::vector<std::uint8_t>& bytes, REFERENCE_TIME start = 0, REFERENCE_TIME stop = 0)
    {
        IMediaSample* raw = nullptr;
        HRESULT result = m_pin->GetDeliveryBuffer(&raw);
        if (com::FAILED(result))
            return result;
        com::ComPtr<IMediaSample> sample = com::ComPtr<IMediaSample>::adopt(raw);
        std::uint8_t* data = nullptr;
        sample->GetPointer(&data);
        std::copy(bytes.begin(), bytes.end(), data);
        sample->SetActualDataLength(static_cast<long>(bytes.size()));
        sample->SetTime(&start, &stop);
        sample->SetSyncPoint(true);
        return m_pin->Deliver(sample.get());
    }
    HRESULT end() { return m_pin->DeliverEndOfStream(); }

private:
    std::unique_ptr<SourcePin> m_pin;
};

struct ReceivedSample {
    std::vector<std::uint8_t> bytes;
    HRESULT time_result { com::S_OK };
    REFERENCE_TIME start { 0 };
    REFERENCE_TIME stop { 0 };
    bool sync_point { false };
};

class SampleSink;

class SinkPin final : public BaseInputPin {
public:
    SinkPin(SampleSink* sink, std::recursive_mutex& lock);
    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;

private:
    SampleSink* m_sink;
};

class SampleSink final : public BaseFilter {
public:
    explicit SampleSink(std::function<bool(const MediaType&)> accepts = [](const MediaType&) { return true; })
        : BaseFilter(CLSID_SampleSink)
        , m_accepts(std::move(accepts))
        , m_pin(std::make_unique<SinkPin>(this, m_csFilter))
    {
    }

    int GetPinCount() override { return 1; }
    BasePin* GetPin(int n) override { return n == 0 ? m_pin.get() : nullptr; }
    SinkPin* pin() { return m_pin.get(); }

    std::vector<ReceivedSample> samples() const
    {
        std::lock_guard lock(m_mutex);
        return m_samples;
    }
    // The bytes of all samples, in order.
    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> all;
        for (const ReceivedSample& sample : samples())
            all.insert(all.end(), sample.bytes.begin(), sample.bytes.end());
        return all;
    }
    int ends() const
    {
        std::lock_guard lock(m_mutex);
        return m_ends;
    }

private:
    friend class SinkPin;
    std::function<bool(const MediaType&)> m_accepts;
    std::unique_ptr<SinkPin> m_pin;
    mutable std::mutex m_mutex;
    std::vector<ReceivedSample> m_samples;
    int m_ends { 0 };
};

inline SinkPin::SinkPin(SampleSink* sink, std::recursive_mutex& lock)
    : BaseInputPin(sink, lock, u"Input")
    , m_sink(sink)
{
}

inline HRESULT SinkPin::CheckMediaType(const MediaType& type)
{
    return m_sink->m_accepts(type) ? com::S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

inline HRESULT SinkPin::Receive(IMediaSample* sample)
{
    const HRESULT result = BaseInputPin::Receive(sample);
    if (result != com::S_OK)
        return result;
    ReceivedSample received;
    std::uint8_t* data = nullptr;
    sample->GetPointer(&data);
    received.bytes.assign(data, data + sample->GetActualDataLength());
    received.time_result = sample->GetTime(&received.start, &received.stop);
    received.sync_point = sample->IsSyncPoint() == com::S_OK;
    std::lock_guard lock(m_sink->m_mutex);
    m_sink->m_samples.push_back(std::move(received));
    return com::S_OK;
}

inline HRESULT SinkPin::EndOfStream()
{
    {
        std::lock_guard lock(m_sink->m_mutex);
        ++m_sink->m_ends;
    }
    m_sink->NotifyEvent(EC_COMPLETE, com::S_OK, 0);
    return com::S_OK;
}

// A filter of a test made with new, as the graph holds it: one reference, released by the graph
// or the test's ComPtr.
template <class Filter, class... Args>
com::ComPtr<Filter> make_filter(Args&&... args)
{
    return com::ComPtr<Filter>::adopt(new Filter(std::forward<Args>(args)...));
}

}
