#pragma once

// Pins: the connection points of a filter. An output pin connects to an input pin of another
// filter with one media type and one allocator, both agreed while connecting on the thread that
// builds the graph; afterwards the upstream streaming thread pushes samples through
// IMemInputPin::Receive and the stream notifications (end of stream, flushes, new segments) down
// the same road. A pin lives as long as its filter and counts its references with it.

#include "platform/media/allocator.h"

#include <string>
#include <vector>

namespace tuvi::media {

class IBaseFilter;

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

struct PIN_INFO {
    // Holds a reference to the pin's filter.
    com::ComPtr<IBaseFilter> pFilter;
    PIN_DIRECTION dir { PINDIR_INPUT };
    std::u16string achName;
};

inline constexpr Guid IID_IPin = guid("{56A86891-0AD4-11CE-B03A-0020AF0BA770}");

class IPin : public com::IUnknown {
public:
    static constexpr const Guid& iid = IID_IPin;

    // Called on an output pin: connects it to `receive` with `type`, or, when `type` is null,
    // with the first type of its own list and then of the receiver's that both accept.
    virtual HRESULT Connect(IPin* receive, const MediaType* type) = 0;
    // Called on an input pin by the output pin that connects to it.
    virtual HRESULT ReceiveConnection(IPin* connector, const MediaType& type) = 0;
    virtual HRESULT Disconnect() = 0;
    // VFW_E_NOT_CONNECTED when not connected.
    virtual HRESULT ConnectedTo(IPin** pin) = 0;
    virtual HRESULT ConnectionMediaType(MediaType* type) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* direction) = 0;
    // S_OK when the pin would take the type, S_FALSE otherwise.
    virtual HRESULT QueryAccept(const MediaType& type) = 0;
    // The types the pin prefers, in order.
    virtual HRESULT EnumMediaTypes(std::vector<MediaType>& types) = 0;
    virtual HRESULT EndOfStream() = 0;
    virtual HRESULT BeginFlush() = 0;
    virtual HRESULT EndFlush() = 0;
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;
};

inline constexpr Guid IID_IMemInputPin = guid("{56A8689D-0AD4-11CE-B03A-0020AF0BA770}");

// The transport side of an input pin.
class IMemInputPin : public com::IUnknown {
public:
    static constexpr const Guid& iid = IID_IMemInputPin;

    // The allocator the pin uses: the one NotifyAllocator gave it, else one of its own.
    virtual HRESULT GetAllocator(IMemAllocator** allocator) = 0;
    virtual HRESULT NotifyAllocator(IMemAllocator* allocator, bool read_only) = 0;
    // E_NOTIMPL when the pin has no requirements.
    virtual HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) = 0;
    // One sample, on the upstream streaming thread.
    virtual HRESULT Receive(IMediaSample* sample) = 0;
};

}
