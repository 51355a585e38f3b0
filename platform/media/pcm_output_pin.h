#pragma once

// The output pin of a source of PCM audio: it offers the one media type its filter has (none before
// the filter knows it), and asks for buffers of as many frames as the filter says. The WAV source
// and the push source both stream through one. Called on the thread that controls the graph while
// connecting; the filter delivers through it on its streaming thread.

#include "platform/media/output_pin.h"

#include <cstddef>
#include <functional>

namespace tuvi::media {

class PcmOutputPin final : public BaseOutputPin {
public:
    // `type` gives the type offered, or null; `buffer_frames` the frames a buffer holds; at least
    // `buffers` buffers are asked for.
    PcmOutputPin(BaseFilter* filter, std::recursive_mutex& lock, std::function<const MediaType*()> type,
                 std::function<std::size_t()> buffer_frames, long buffers);

    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT GetMediaType(int position, MediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

private:
    std::function<const MediaType*()> m_type;
    std::function<std::size_t()> m_buffer_frames;
    long m_buffers { 1 };
};

}
