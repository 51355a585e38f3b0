#pragma once

// Writes velotune's result, given as the speed filter's bytes (8-bit unsigned or 16-bit signed
// little-endian, interleaved), as a sound file whose format the output's extension chooses: the
// formats libsndfile writes, by the extensions it lists for them (.wav, .aiff/.aif, .flac,
// .ogg, .au, .caf...); WAV for any other extension and for standard output. The samples keep
// their width where the format has it (8-bit PCM stays 8-bit), else become 16-bit PCM or the
// format's own coding. Nothing but a complete file appears (output_file.h). Used by stretch_file
// on velotune's only thread; failures throw tuvi::base::Error naming the file.

#include "platform/media/output_file.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct sf_private_tag;

namespace tuvi::velotune {

class SoundWriter {
public:
    SoundWriter(const std::string& path, int channels, int bits_per_sample, int sample_rate);
    ~SoundWriter();
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    // Whole frames of the speed filter's bytes, aligned for 16-bit samples as SoundReader::read's.
    void write(std::span<const std::uint8_t> bytes);
    // Finishes the file and gives it its final place.
    void commit();

    // The libsndfile format code the file is written in.
    int format() const { return m_format; }

private:
    std::string describe() const;

    media::OutputFile m_output;
    int m_channels { 0 };
    int m_bits_per_sample { 16 };
    int m_format { 0 };
    sf_private_tag* m_file { nullptr };
    // 8-bit samples handed to libsndfile as 16-bit ones, kept across writes to avoid an allocation per buffer.
    std::vector<short> m_samples;
};

// The libsndfile format velotune writes for `path`: by extension, WAV when it names none it knows.
// Returns 0 when the format cannot hold such a stream (too many channels, a sample rate it lacks).
int output_format_for(const std::string& path, int channels, int bits_per_sample, int sample_rate);

}
