#pragma once

// A media sample: one buffer of media data from an allocator, with its time stamps, flags and an
// optional change of media type. The streaming thread that got it from the allocator fills it,
// hands it downstream through IMemInputPin::Receive and releases it; the last Release gives the
// buffer back to its allocator. One thread at a time.

#include "platform/com/unknown.h"
#include "platform/media/media_type.h"

#include <memory>

namespace tuvi::media {

using com::Guid;
using com::HRESULT;

// Media time in units of 100 ns.
using REFERENCE_TIME = std::int64_t;
inline constexpr REFERENCE_TIME UNITS_PER_SECOND = 10'000'000;
inline constexpr REFERENCE_TIME UNITS_PER_MILLISECOND = UNITS_PER_SECOND / 1000;

inline constexpr Guid IID_IMediaSample = guid("{56A8689A-0AD4-11CE-B03A-0020AF0BA770}");

class IMediaSample : public com::IUnknown {
public:
    static constexpr const Guid& iid = IID_IMediaSample;

    // The start of the buffer (after any prefix the allocator was asked for).
    virtual HRESULT GetPointer(std::uint8_t** buffer) = 0;
    // Bytes the buffer holds.
    virtual long GetSize() = 0;
    // VFW_E_SAMPLE_TIME_NOT_SET until SetTime gave times; SetTime(nullptr, nullptr) clears them.
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
    virtual HRESULT SetTime(const REFERENCE_TIME* start, const REFERENCE_TIME* stop) = 0;
    // S_OK for set, S_FALSE for clear.
    virtual HRESULT IsSyncPoint() = 0;
    virtual HRESULT SetSyncPoint(bool sync_point) = 0;
    virtual HRESULT IsPreroll() = 0;
    virtual HRESULT SetPreroll(bool preroll) = 0;
    virtual long GetActualDataLength() = 0;
    // VFW_E_BUFFER_OVERFLOW for a length beyond the buffer or below 0.
    virtual HRESULT SetActualDataLength(long length) = 0;
    // S_OK with a copy of the type when the sample carries a change of type, else S_FALSE and
    // nothing. The caller owns (and so frees) what it gets.
    virtual HRESULT GetMediaType(std::unique_ptr<MediaType>& type) = 0;
    // nullptr takes the change of type away.
    virtual HRESULT SetMediaType(const MediaType* type) = 0;
    virtual HRESULT IsDiscontinuity() = 0;
    virtual HRESULT SetDiscontinuity(bool discontinuity) = 0;
    // VFW_E_MEDIA_TIME_NOT_SET until SetMediaTime gave times; SetMediaTime(nullptr, nullptr)
    // clears them.
    virtual HRESULT GetMediaTime(std::int64_t* start, std::int64_t* stop) = 0;
    virtual HRESULT SetMediaTime(const std::int64_t* start, const std::int64_t* stop) = 0;
};

}
