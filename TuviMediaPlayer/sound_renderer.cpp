/*
 * Implements the renderer's single input pin and its filter. The pin accepts only the PCM type
 * built from the device's own format. Once the base pin's checks pass, it hands each sample's
 * bytes to the device queue as 16-bit values. The filter owns the pin and shares its filter lock
 * with it.
 */
#include "TuviMediaPlayer/sound_renderer.h"

#include "TuviMediaPlayer/audio_device.h"
#include "platform/media/media_errors.h"

#include <cstdint>
#include <span>

namespace tuvi::mediaplayer {

using com::HRESULT;
using com::S_OK;

SoundRendererPin::SoundRendererPin(SoundRenderer* filter, std::recursive_mutex& lock)
    : BaseInputPin(filter, lock, u"Input")
    , m_renderer(filter)
{
}

HRESULT SoundRendererPin::CheckMediaType(const media::MediaType& type)
{
    const AudioFormat& format = m_renderer->device().format();
    const media::MediaType playable = media::pcm_media_type(format.channels, format.sample_rate, AudioFormat::bits_per_sample);
    // The match is exact: any other channel count, rate or bit depth is refused.
    return type == playable ? S_OK : media::VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT SoundRendererPin::Receive(media::IMediaSample* sample)
{
    const HRESULT result = BaseInputPin::Receive(sample);
    if (result != S_OK)
        return result;
    std::uint8_t* data = nullptr;
    sample->GetPointer(&data);
    // The length is in bytes, so halving it gives the count of 16-bit values across all channels;
    // for example, 4410 bytes give 2205 values. An odd trailing byte is dropped.
    const auto samples = static_cast<std::size_t>(sample->GetActualDataLength()) / sizeof(std::int16_t);
    m_renderer->device().queue(std::span(reinterpret_cast<const std::int16_t*>(data), samples));
    return S_OK;
}

SoundRenderer::SoundRenderer(AudioDevice& device)
    : BaseFilter(CLSID_SoundRenderer)
    , m_device(device)
    , m_pin(std::make_unique<SoundRendererPin>(this, m_csFilter))
{
}

SoundRenderer::~SoundRenderer() = default;

int SoundRenderer::GetPinCount() { return 1; }

media::BasePin* SoundRenderer::GetPin(int n) { return n == 0 ? m_pin.get() : nullptr; }

}
