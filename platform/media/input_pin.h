#pragma once

// An input pin that takes samples through IMemInputPin. Receive here checks that the filter
// streams and is not flushing and takes a change of media type that a sample carries; a filter's
// pin does its work after that. Receive and the stream notifications come on the upstream
// streaming thread; flushing may be begun from the thread that controls the graph.

#include "platform/media/base_pin.h"

#include <atomic>

namespace tuvi::media {

class BaseInputPin : public BasePin, public IMemInputPin {
public:
    HRESULT QueryInterface(const Guid& iid, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    HRESULT GetAllocator(IMemAllocator** allocator) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, bool read_only) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
    // S_OK to go on, S_FALSE while flushing, VFW_E_WRONG_STATE while stopped.
    HRESULT Receive(IMediaSample* sample) override;

    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    HRESULT BreakConnect() override;
    HRESULT Inactive() override;

    bool IsFlushing() const { return m_bFlushing; }

protected:
    BaseInputPin(BaseFilter* filter, std::recursive_mutex& lock, std::u16string name);

    com::ComPtr<IMemAllocator> m_pAllocator;
    bool m_bReadOnly { false };

private:
    std::atomic<bool> m_bFlushing { false };
};

}
