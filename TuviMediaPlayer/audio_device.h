#pragma once

// Plays 16-bit PCM through SDL2's audio: the machine's sound device, or where there is none SDL's
// "dummy" driver, which consumes the sound in real time and plays it nowhere. SDL's "disk" driver
// (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE=FILE) writes what was played to a file, which is how
// tests hear the player.
//
// Sound is pushed: queue() hands samples to SDL's own buffer, which SDL's audio thread drains.
// Every member is called from one thread (the player's loop thread).

#include "TuviMediaPlayer/decoded_media.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tuvi::mediaplayer {

class AudioDevice {
public:
    // Opens the device for the format, paused. Throws tuvi::base::Error when SDL can open no
    // audio at all.
    static std::unique_ptr<AudioDevice> open(const AudioFormat& format);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The sound goes out at the gain: 0.0 silent .. 1.0 as decoded.
    void queue(std::span<const int16_t> samples);
    void set_gain(double gain) { m_gain = gain; }
    void set_playing(bool playing);
    // Drops what is queued and not yet played: a seek or a stop.
    void clear();
    // Milliseconds of sound queued and not yet played.
    int64_t queued_ms() const;
    const AudioFormat& format() const { return m_format; }
    // The SDL driver in use ("pulseaudio", "alsa", "dummy", "disk"...).
    std::string driver() const;

private:
    AudioDevice(uint32_t device, const AudioFormat& format);

    uint32_t m_device { 0 };
    AudioFormat m_format;
    double m_gain { 1.0 };
};

}
