#pragma once

// Allocators hand out the media samples a pin connection streams in. The two pins of a
// connection agree on one allocator and its properties while connecting (the output pin decides:
// OutputPin::DecideAllocator); it is committed while the filters stream and decommitted when
// they stop. Samples are taken by the streaming thread and come back on their last Release, from
// any thread.

#include "platform/com/object.h"
#include "platform/media/media_sample.h"

namespace tuvi::media {

struct ALLOCATOR_PROPERTIES {
    // Number of buffers.
    long cBuffers { 0 };
    // Bytes per buffer, prefix not counted.
    long cbBuffer { 0 };
    // Alignment of each buffer's start, prefix included; at least 1.
    long cbAlign { 0 };
    // Bytes reserved before each buffer's pointer.
    long cbPrefix { 0 };

    friend bool operator==(const ALLOCATOR_PROPERTIES&, const ALLOCATOR_PROPERTIES&) = default;
};

inline constexpr Guid IID_IMemAllocator = guid("{56A8689C-0AD4-11CE-B03A-0020AF0BA770}");

class IMemAllocator : public com::IUnknown {
public:
    static constexpr const Guid& iid = IID_IMemAllocator;

    // Asks for `request`; `actual` gets what was granted, which may differ. Refused with
    // VFW_E_ALREADY_COMMITTED while committed, VFW_E_BUFFERS_OUTSTANDING while samples are out,
    // VFW_E_BADALIGN for an alignment that is not a power of two.
    virtual HRESULT SetProperties(const ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
    virtual HRESULT GetProperties(ALLOCATOR_PROPERTIES* properties) = 0;
    // Makes the buffers; VFW_E_SIZENOTSET before SetProperties.
    virtual HRESULT Commit() = 0;
    // Frees the buffers once all samples are back; waiting GetBuffer calls fail.
    virtual HRESULT Decommit() = 0;
    // A free sample with its length set to the buffer size and no times, flags or type; waits
    // for one when all are out. VFW_E_NOT_COMMITTED when not committed.
    virtual HRESULT GetBuffer(IMediaSample** sample) = 0;
};

// Makes the platform's allocator, which grants every request exactly.
com::ComPtr<IMemAllocator> make_memory_allocator();

}
