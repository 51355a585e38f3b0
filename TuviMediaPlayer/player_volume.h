#pragma once

// The player's loudness, set on either scale the player page uses: a percentage (the streaming
// player's SetVolume, 0..100) or hundredths of a decibel (Windows Media Player's Volume, -5000..0).
// Each reads back the value last written on its own scale; the gain follows the last write of
// either. Mute silences without forgetting the loudness. Every write tells on_gain the gain, so
// that the sound follows without its writer asking for it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace tuvi::mediaplayer {

class PlayerVolume {
public:
    static constexpr int32_t max_percent = 100;
    static constexpr int32_t min_hundredths_db = -5000;

    int32_t percent() const { return m_percent; }
    void set_percent(int32_t percent)
    {
        m_percent = std::clamp(percent, 0, max_percent);
        m_gain = m_percent / 100.0;
        gain_changed();
    }

    int32_t hundredths_db() const { return m_hundredths_db; }
    void set_hundredths_db(int32_t volume)
    {
        m_hundredths_db = std::clamp(volume, min_hundredths_db, 0);
        // The bottom of the scale is silence, as on the player it stands for.
        m_gain = m_hundredths_db == min_hundredths_db ? 0.0 : std::pow(10.0, m_hundredths_db / 2000.0);
        gain_changed();
    }

    bool muted() const { return m_muted; }
    void set_muted(bool muted)
    {
        m_muted = muted;
        gain_changed();
    }

    // What the sound is multiplied by: 0.0 .. 1.0.
    double gain() const { return m_muted ? 0.0 : m_gain; }

    std::function<void(double gain)> on_gain;

private:
    void gain_changed()
    {
        if (on_gain)
            on_gain(gain());
    }

    int32_t m_percent { max_percent };
    int32_t m_hundredths_db { 0 };
    bool m_muted { false };
    double m_gain { 1.0 };
};

}
