#pragma once

// The media sample of the platform's allocator: a window on one of the allocator's buffers, with
// times, flags and a type change of its own. Its last Release hands it back to the allocator
// instead of destroying it. Owned by MemoryAllocator; used by one streaming thread at a time.

#include "platform/media/media_sample.h"

#include <atomic>
#include <functional>
#include <optional>

namespace tuvi::media {

class BufferSample final : public IMediaSample {
public:
    // `give_back` runs on the last Release, on the releasing thread.
    BufferSample(std::uint8_t* buffer, long size, std::function<void(BufferSample*)> give_back);

    // Clears times, flags and type and sets the length to the whole buffer; the allocator does
    // this before handing the sample out again, with one reference for the taker.
    void reset();

    HRESULT QueryInterface(const Guid& iid, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    HRESULT GetPointer(std::uint8_t** buffer) override;
    long GetSize() override;
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* stop) override;
    HRESULT IsSyncPoint() override;
    HRESULT SetSyncPoint(bool sync_point) override;
    HRESULT IsPreroll() override;
    HRESULT SetPreroll(bool preroll) override;
    long GetActualDataLength() override;
    HRESULT SetActualDataLength(long length) override;
    HRESULT GetMediaType(std::unique_ptr<MediaType>& type) override;
    HRESULT SetMediaType(const MediaType* type) override;
    HRESULT IsDiscontinuity() override;
    HRESULT SetDiscontinuity(bool discontinuity) override;
    HRESULT GetMediaTime(std::int64_t* start, std::int64_t* stop) override;
    HRESULT SetMediaTime(const std::int64_t* start, const std::int64_t* stop) override;

private:
    struct Span {
        std::int64_t start { 0 };
        std::int64_t stop { 0 };
    };

    std::uint8_t* m_buffer { nullptr };
    long m_size { 0 };
    std::function<void(BufferSample*)> m_give_back;
    std::atomic<std::uint32_t> m_references { 0 };
    long m_actual_length { 0 };
    std::optional<Span> m_time;
    std::optional<Span> m_media_time;
    bool m_sync_point { false };
    bool m_preroll { false };
    bool m_discontinuity { false };
    std::optional<MediaType> m_type;
};

}
