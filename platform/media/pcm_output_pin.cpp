/*
 * A PCM output pin that reads its type and buffer frames from callbacks each time it needs them. A
 * type the filter sets later is therefore offered without rebuilding the pin.
 */
#include "platform/media/pcm_output_pin.h"

#include "platform/media/media_errors.h"

#include <algorithm>

namespace tuvi::media {

PcmOutputPin::PcmOutputPin(BaseFilter* filter, std::recursive_mutex& lock, std::function<const MediaType*()> type,
                           std::function<std::size_t()> buffer_frames, long buffers)
    : BaseOutputPin(filter, lock, u"Output")
    , m_type(std::move(type))
    , m_buffer_frames(std::move(buffer_frames))
    , m_buffers(buffers)
{
}

HRESULT PcmOutputPin::CheckMediaType(const MediaType& type)
{
    const MediaType* offered = m_type();
    // No type yet refuses everything. Otherwise the type must equal the offered type under
    // MediaType's equality, which ignores sample size.
    return offered && *offered == type ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT PcmOutputPin::GetMediaType(int position, MediaType* type)
{
    if (!type)
        return E_POINTER;
    const MediaType* offered = m_type();
    // E_UNEXPECTED comes before the position check, so the error is reported for every position
    // while there is no type.
    if (!offered)
        return E_UNEXPECTED;
    if (position != 0)
        return VFW_S_NO_MORE_ITEMS;
    *type = *offered;
    return S_OK;
}

HRESULT PcmOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    request->cBuffers = std::max(request->cBuffers, m_buffers);
    // For example, 1024 frames of stereo 16-bit audio, where lSampleSize is 4, ask for buffers of
    // 4096 bytes.
    request->cbBuffer = static_cast<long>(m_buffer_frames() * m_type()->lSampleSize);
    ALLOCATOR_PROPERTIES actual;
    const HRESULT result = allocator->SetProperties(request, &actual);
    if (FAILED(result))
        return result;
    // Buffers smaller than asked for, or none at all, fail. More buffers than asked for are
    // accepted.
    return actual.cbBuffer < request->cbBuffer || actual.cBuffers < 1 ? E_FAIL : S_OK;
}

}
