#include "TuviMediaPlayer/audio_device.h"

#include "platform/base/error.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tuvi::mediaplayer {

namespace {

// Samples per SDL buffer: about 23 ms at 44.1 kHz, small enough for a pause to be heard at once.
constexpr uint16_t device_buffer_frames = 1024;

uint32_t open_device(const AudioFormat& format)
{
    SDL_AudioSpec wanted {};
    wanted.freq = format.sample_rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<uint8_t>(format.channels);
    wanted.samples = device_buffer_frames;
    SDL_AudioSpec obtained {};
    return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
}

// The machine's own driver when it has one that opens, else the dummy driver.
uint32_t open_any_device(const AudioFormat& format)
{
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        SDL_AudioInit("dummy");
    if (uint32_t device = open_device(format))
        return device;
    std::string reason = SDL_GetError();
    SDL_AudioQuit();
    if (SDL_AudioInit("dummy") == 0)
        if (uint32_t device = open_device(format))
            return device;
    throw base::Error("cannot open an audio device: " + reason);
}

}

std::unique_ptr<AudioDevice> AudioDevice::open(const AudioFormat& format)
{
    if (format.channels < 1 || format.channels > 2 || format.sample_rate <= 0)
        throw base::Error("cannot play sound of " + std::to_string(format.channels) + " channels at "
                          + std::to_string(format.sample_rate) + " Hz");
    return std::unique_ptr<AudioDevice>(new AudioDevice(open_any_device(format), format));
}

AudioDevice::AudioDevice(uint32_t device, const AudioFormat& format)
    : m_device(device)
    , m_format(format)
{
}

AudioDevice::~AudioDevice()
{
    SDL_CloseAudioDevice(m_device);
}

void AudioDevice::queue(std::span<const int16_t> samples)
{
    if (m_gain >= 1.0) {
        SDL_QueueAudio(m_device, samples.data(), static_cast<uint32_t>(samples.size_bytes()));
        return;
    }
    std::vector<int16_t> scaled(samples.size());
    std::transform(samples.begin(), samples.end(), scaled.begin(),
                   [gain = std::max(m_gain, 0.0)](int16_t s) { return static_cast<int16_t>(std::lround(s * gain)); });
    SDL_QueueAudio(m_device, scaled.data(), static_cast<uint32_t>(scaled.size() * sizeof(int16_t)));
}

void AudioDevice::set_playing(bool playing)
{
    SDL_PauseAudioDevice(m_device, playing ? 0 : 1);
}

void AudioDevice::clear()
{
    SDL_ClearQueuedAudio(m_device);
}

int64_t AudioDevice::queued_ms() const
{
    int64_t bytes_per_second = int64_t { m_format.sample_rate } * m_format.channels * 2;
    // Rounded up: a few samples still queued are not "nothing left".
    return (int64_t { SDL_GetQueuedAudioSize(m_device) } * 1000 + bytes_per_second - 1) / bytes_per_second;
}

std::string AudioDevice::driver() const
{
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

}
