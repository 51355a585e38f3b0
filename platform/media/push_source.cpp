#include "platform/media/push_source.h"

#include "platform/media/media_errors.h"

#include <algorithm>
#include <cstring>

namespace tuvi::media {

using com::E_FAIL;
using com::E_POINTER;
using com::FAILED;
using com::S_OK;

namespace {

constexpr REFERENCE_TIME k_units_per_second = 10'000'000;
// Buffers in flight: the filters after the source hand each one back before push() returns, so
// more would only be memory.
constexpr long k_buffers = 2;

}

PushSourcePin::PushSourcePin(PushSource* filter, std::recursive_mutex& lock)
    : BaseOutputPin(filter, lock, u"Output")
    , m_source(filter)
{
}

HRESULT PushSourcePin::CheckMediaType(const MediaType& type)
{
    return type == m_source->type() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT PushSourcePin::GetMediaType(int position, MediaType* type)
{
    if (!type)
        return E_POINTER;
    if (position != 0)
        return VFW_S_NO_MORE_ITEMS;
    *type = m_source->type();
    return S_OK;
}

HRESULT PushSourcePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    request->cBuffers = std::max(request->cBuffers, k_buffers);
    request->cbBuffer = static_cast<long>(m_source->buffer_frames() * m_source->type().lSampleSize);
    ALLOCATOR_PROPERTIES actual;
    const HRESULT result = allocator->SetProperties(request, &actual);
    if (FAILED(result))
        return result;
    return actual.cbBuffer < request->cbBuffer || actual.cBuffers < 1 ? E_FAIL : S_OK;
}

PushSource::PushSource(int channels, int samples_per_second, int bits_per_sample, std::size_t buffer_frames)
    : BaseFilter(CLSID_PushSource)
    , m_pin(std::make_unique<PushSourcePin>(this, m_csFilter))
    , m_type(pcm_media_type(channels, samples_per_second, bits_per_sample))
    , m_frame_bytes(m_type.lSampleSize)
    , m_frames_per_second(samples_per_second)
    , m_buffer_frames(std::max<std::size_t>(buffer_frames, 1))
{
}

PushSource::~PushSource() = default;

int PushSource::GetPinCount() { return 1; }

BasePin* PushSource::GetPin(int n) { return n == 0 ? m_pin.get() : nullptr; }

HRESULT PushSource::push(std::span<const std::uint8_t> data, REFERENCE_TIME start)
{
    if (!m_pin->IsConnected())
        return VFW_E_NOT_CONNECTED;
    if (m_State == State_Stopped)
        return VFW_E_WRONG_STATE;
    const std::size_t buffer_bytes = m_buffer_frames * m_frame_bytes;
    std::int64_t frames_done = 0;
    for (std::size_t offset = 0; offset + m_frame_bytes <= data.size();) {
        IMediaSample* raw = nullptr;
        HRESULT result = m_pin->GetDeliveryBuffer(&raw);
        if (FAILED(result))
            return result;
        const com::ComPtr<IMediaSample> sample = com::ComPtr<IMediaSample>::adopt(raw);
        const std::size_t bytes = std::min(buffer_bytes, (data.size() - offset) / m_frame_bytes * m_frame_bytes);
        std::uint8_t* buffer = nullptr;
        sample->GetPointer(&buffer);
        std::memcpy(buffer, data.data() + offset, bytes);
        const auto frames = static_cast<std::int64_t>(bytes / m_frame_bytes);
        REFERENCE_TIME sample_start = start + frames_done * k_units_per_second / m_frames_per_second;
        REFERENCE_TIME sample_stop = start + (frames_done + frames) * k_units_per_second / m_frames_per_second;
        sample->SetActualDataLength(static_cast<long>(bytes));
        sample->SetTime(&sample_start, &sample_stop);
        sample->SetSyncPoint(true);
        result = m_pin->Deliver(sample.get());
        if (result != S_OK)
            return result;
        offset += bytes;
        frames_done += frames;
    }
    return S_OK;
}

HRESULT PushSource::flush()
{
    if (!m_pin->IsConnected())
        return VFW_E_NOT_CONNECTED;
    m_pin->DeliverBeginFlush();
    return m_pin->DeliverEndFlush();
}

HRESULT PushSource::end_of_stream()
{
    return m_pin->IsConnected() ? m_pin->DeliverEndOfStream() : VFW_E_NOT_CONNECTED;
}

}
