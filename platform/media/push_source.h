#pragma once

// A source whose samples a program hands in: one output pin "Output" of the media type it was
// made with, and push() cuts what it is given into the connection's buffers, time-stamped, and
// delivers them at once. It has no thread: the filters after it do their work on the thread that
// pushes, inside push(). That is how a player that decodes on its own thread feeds its sound to
// a graph. Pushing, flushing and control calls come from one thread. Not registered: a program
// makes it with new and adds it to its graph.

#include "platform/media/base_filter.h"
#include "platform/media/pcm_output_pin.h"

#include <cstdint>
#include <memory>
#include <span>

namespace tuvi::media {

inline constexpr Guid CLSID_PushSource = guid("{6F0D2C55-93A4-4C0B-9C43-2E8B5B1D7A61}");

class PushSource final : public BaseFilter {
public:
    // PCM audio of this format, in buffers of `buffer_frames` frames.
    PushSource(int channels, int samples_per_second, int bits_per_sample, std::size_t buffer_frames);
    ~PushSource() override;

    int GetPinCount() override;
    BasePin* GetPin(int n) override;
    PcmOutputPin* pin() { return m_pin.get(); }
    const MediaType& type() const { return m_type; }
    std::size_t buffer_frames() const { return m_buffer_frames; }

    // Delivers the data (whole frames; a trailing partial frame is dropped) as samples that start
    // at `start`. VFW_E_NOT_CONNECTED before the pin is connected, VFW_E_WRONG_STATE while
    // stopped, else what the downstream pin answered; S_FALSE means it wants no more.
    HRESULT push(std::span<const std::uint8_t> data, REFERENCE_TIME start);
    // Throws away what the filters after it hold: the stream jumps.
    HRESULT flush();
    HRESULT end_of_stream();

private:
    std::unique_ptr<PcmOutputPin> m_pin;
    MediaType m_type;
    std::size_t m_frame_bytes { 0 };
    int m_frames_per_second { 0 };
    std::size_t m_buffer_frames { 0 };
};

}
