/*
 * Implements a media sample over a fixed buffer supplied by its owner, holding optional stream and
 * media times, three flags, a valid-data length and an optional type change. The reference count
 * starts at zero, and reset sets it to one for each handout. When Release brings it to zero, the
 * give_back callback receives the sample in place of deletion, so the object is reused rather than
 * freed.
 */
#include "platform/media/buffer_sample.h"

#include "platform/media/media_errors.h"

namespace tuvi::media {

namespace {

// The Is queries answer S_OK for true and S_FALSE for false.
HRESULT flag(bool value) { return value ? S_OK : S_FALSE; }

}

BufferSample::BufferSample(std::uint8_t* buffer, long size, std::function<void(BufferSample*)> give_back)
    : m_buffer(buffer)
    , m_size(size)
    , m_give_back(std::move(give_back))
    , m_actual_length(size)
{
}

void BufferSample::reset()
{
    m_actual_length = m_size;
    m_time.reset();
    m_media_time.reset();
    m_sync_point = m_preroll = m_discontinuity = false;
    m_type.reset();
    m_references = 1;
}

HRESULT BufferSample::QueryInterface(const Guid& iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid != com::IID_IUnknown && iid != IID_IMediaSample) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IMediaSample*>(this);
    return S_OK;
}

std::uint32_t BufferSample::AddRef() { return m_references.fetch_add(1) + 1; }

std::uint32_t BufferSample::Release()
{
    const std::uint32_t left = m_references.fetch_sub(1) - 1;
    // Only the local count is used after give_back, which may already have handed the sample out
    // again.
    if (left == 0)
        m_give_back(this);
    return left;
}

HRESULT BufferSample::GetPointer(std::uint8_t** buffer)
{
    if (!buffer)
        return E_POINTER;
    *buffer = m_buffer;
    return S_OK;
}

long BufferSample::GetSize() { return m_size; }

HRESULT BufferSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    if (!start || !stop)
        return E_POINTER;
    if (!m_time)
        return VFW_E_SAMPLE_TIME_NOT_SET;
    *start = m_time->start;
    *stop = m_time->stop;
    return S_OK;
}

HRESULT BufferSample::SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* stop)
{
    // A null start or stop clears both times, after which GetTime reports
    // VFW_E_SAMPLE_TIME_NOT_SET.
    if (!start || !stop)
        m_time.reset();
    else
        m_time = Span { *start, *stop };
    return S_OK;
}

HRESULT BufferSample::IsSyncPoint() { return flag(m_sync_point); }

HRESULT BufferSample::SetSyncPoint(bool sync_point)
{
    m_sync_point = sync_point;
    return S_OK;
}

HRESULT BufferSample::IsPreroll() { return flag(m_preroll); }

HRESULT BufferSample::SetPreroll(bool preroll)
{
    m_preroll = preroll;
    return S_OK;
}

long BufferSample::GetActualDataLength() { return m_actual_length; }

HRESULT BufferSample::SetActualDataLength(long length)
{
    // The length must lie within the buffer: with a 4096-byte buffer, 0 to 4096 are accepted,
    // while 4097 or -1 give VFW_E_BUFFER_OVERFLOW.
    if (length < 0 || length > m_size)
        return VFW_E_BUFFER_OVERFLOW;
    m_actual_length = length;
    return S_OK;
}

HRESULT BufferSample::GetMediaType(std::unique_ptr<MediaType>& type)
{
    // The caller gets its own copy; S_FALSE with a null pointer means the sample carries no type
    // change.
    if (!m_type) {
        type.reset();
        return S_FALSE;
    }
    type = std::make_unique<MediaType>(*m_type);
    return S_OK;
}

HRESULT BufferSample::SetMediaType(const MediaType* type)
{
    if (type)
        m_type = *type;
    else
        m_type.reset();
    return S_OK;
}

HRESULT BufferSample::IsDiscontinuity() { return flag(m_discontinuity); }

HRESULT BufferSample::SetDiscontinuity(bool discontinuity)
{
    m_discontinuity = discontinuity;
    return S_OK;
}

HRESULT BufferSample::GetMediaTime(std::int64_t* start, std::int64_t* stop)
{
    if (!start || !stop)
        return E_POINTER;
    if (!m_media_time)
        return VFW_E_MEDIA_TIME_NOT_SET;
    *start = m_media_time->start;
    *stop = m_media_time->stop;
    return S_OK;
}

HRESULT BufferSample::SetMediaTime(const std::int64_t* start, const std::int64_t* stop)
{
    // Same rule as SetTime: either pointer null clears both media times.
    if (!start || !stop)
        m_media_time.reset();
    else
        m_media_time = Span { *start, *stop };
    return S_OK;
}

}
