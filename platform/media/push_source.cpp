/*
 * Feeds PCM audio that the caller hands in through one output pin. The data is cut into buffers of
 * at most m_buffer_frames frames, and each buffer is delivered synchronously on the calling
 * thread. The pin learns the media type and buffer size through callbacks into this filter, so it
 * reads m_type and m_buffer_frames when it needs them. push, flush and end_of_stream each answer
 * VFW_E_NOT_CONNECTED before the pin connects.
 */
#include "platform/media/push_source.h"

#include "platform/media/media_errors.h"

#include <algorithm>
#include <cstring>

namespace tuvi::media {

namespace {

// Buffers in flight: the filters after the source hand each one back before push() returns, so
// more would only be memory.
constexpr long k_buffers = 2;

}

// The pin's lambdas read m_type and m_buffer_frames only when called, so the pin can be built
// before those members are set. m_buffer_frames is kept at 1 or more, so every pass of push()
// moves its offset forward.
PushSource::PushSource(int channels, int samples_per_second, int bits_per_sample, std::size_t buffer_frames)
    : BaseFilter(CLSID_PushSource)
    , m_pin(std::make_unique<PcmOutputPin>(this, m_csFilter, [this] { return &m_type; }, [this] { return m_buffer_frames; }, k_buffers))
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
    // For example, 480 frames of 4-byte stereo 16-bit frames give 1920 bytes per buffer.
    const std::size_t buffer_bytes = m_buffer_frames * m_frame_bytes;
    std::int64_t frames_done = 0;
    // The loop ends once less than one whole frame remains, so a trailing partial frame is never
    // sent.
    for (std::size_t offset = 0; offset + m_frame_bytes <= data.size();) {
        IMediaSample* raw = nullptr;
        HRESULT result = m_pin->GetDeliveryBuffer(&raw);
        if (FAILED(result))
            return result;
        const com::ComPtr<IMediaSample> sample = com::ComPtr<IMediaSample>::adopt(raw);
        // Each buffer is full except the last, which is cut to whole frames. With 1920-byte
        // buffers and 5000 bytes of data, the sizes are 1920, 1920 and 1160.
        const std::size_t bytes = std::min(buffer_bytes, (data.size() - offset) / m_frame_bytes * m_frame_bytes);
        std::uint8_t* buffer = nullptr;
        sample->GetPointer(&buffer);
        std::memcpy(buffer, data.data() + offset, bytes);
        const auto frames = static_cast<std::int64_t>(bytes / m_frame_bytes);
        // Both times come from the running frame count since `start`, not from adding up buffer
        // durations, so integer rounding never drifts across buffers.
        REFERENCE_TIME sample_start = start + frames_done * UNITS_PER_SECOND / m_frames_per_second;
        REFERENCE_TIME sample_stop = start + (frames_done + frames) * UNITS_PER_SECOND / m_frames_per_second;
        sample->SetActualDataLength(static_cast<long>(bytes));
        sample->SetTime(&sample_start, &sample_stop);
        sample->SetSyncPoint(true);
        result = m_pin->Deliver(sample.get());
        // Any answer but S_OK, S_FALSE included, stops the loop and leaves the rest of the data
        // undelivered.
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
    // The result of the begin-flush call is ignored; only the end-flush answer is returned.
    m_pin->DeliverBeginFlush();
    return m_pin->DeliverEndFlush();
}

HRESULT PushSource::end_of_stream()
{
    return m_pin->IsConnected() ? m_pin->DeliverEndOfStream() : VFW_E_NOT_CONNECTED;
}

}
