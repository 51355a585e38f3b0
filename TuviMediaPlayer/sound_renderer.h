#pragma once

// The player's audio renderer: a filter with one input pin "Input" that takes 16-bit PCM of the
// audio device's format and queues every sample it receives on the device, which plays it. The
// player places it in its sound graph itself and renders the sound to it; it is not registered,
// so no other graph ever picks it. Samples arrive on the thread that pushes the sound.

#include "platform/media/base_filter.h"
#include "platform/media/input_pin.h"

#include <memory>

namespace tuvi::mediaplayer {

class AudioDevice;
class SoundRenderer;

inline constexpr com::Guid CLSID_SoundRenderer = com::guid("{3752DB3C-D295-462B-87A7-71E130C44D0E}");

class SoundRendererPin final : public media::BaseInputPin {
public:
    SoundRendererPin(SoundRenderer* filter, std::recursive_mutex& lock);

    com::HRESULT CheckMediaType(const media::MediaType& type) override;
    com::HRESULT Receive(media::IMediaSample* sample) override;

private:
    SoundRenderer* m_renderer { nullptr };
};

class SoundRenderer final : public media::BaseFilter {
public:
    // Plays on `device`, which outlives the filter.
    explicit SoundRenderer(AudioDevice& device);
    ~SoundRenderer() override;

    int GetPinCount() override;
    media::BasePin* GetPin(int n) override;
    AudioDevice& device() { return m_device; }

private:
    AudioDevice& m_device;
    std::unique_ptr<SoundRendererPin> m_pin;
};

}
