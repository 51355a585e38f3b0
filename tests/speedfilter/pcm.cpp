/*
 * Converts between interleaved integer samples and the little-endian PCM bytes the filter tests
 * push, and builds constant and pseudo-random buffers on top of that conversion. A width of 16
 * gives two bytes per sample; any other width gives one.
 */
#include "tests/speedfilter/pcm.h"

namespace tuvi::timescale::test {

std::vector<std::uint8_t> to_bytes(std::span<const int> samples, int bits_per_sample)
{
    std::vector<std::uint8_t> bytes;
    for (int sample : samples) {
        // Only the low byte is kept at 8 bits; at 16 bits the sample -3 becomes 0xFD followed by
        // 0xFF.
        bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        if (bits_per_sample == 16)
            bytes.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    return bytes;
}

std::vector<int> to_samples(std::span<const std::uint8_t> bytes, int bits_per_sample)
{
    std::vector<int> samples;
    if (bits_per_sample == 8) {
        samples.assign(bytes.begin(), bytes.end());
        return samples;
    }
    // Pairs are read low byte first and sign-extended through int16, so 0xFD 0xFF reads back as
    // -3; an odd trailing byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return samples;
}

std::vector<std::uint8_t> constant(std::size_t frames, int channels, int bits_per_sample, int value)
{
    const std::vector<int> samples(frames * static_cast<std::size_t>(channels), value);
    return to_bytes(samples, bits_per_sample);
}

std::vector<std::uint8_t> noise(std::size_t frames, int channels, int bits_per_sample,
                                std::uint32_t seed)
{
    std::vector<int> samples(frames * static_cast<std::size_t>(channels));
    std::uint32_t x = seed * 2654435761u + 1;
    for (int& sample : samples) {
        // A linear congruential step, so the same seed always yields the same buffer.
        x = x * 1664525u + 1013904223u;
        // raw spans 0..65535: 8-bit keeps its low byte (0..255), and 16-bit shifts it down to
        // -32768..32767.
        const int raw = static_cast<int>(x >> 16);
        sample = bits_per_sample == 8 ? raw & 0xFF : raw - 32768;
    }
    return to_bytes(samples, bits_per_sample);
}

}
