#pragma once

// Writes a WAV file from raw PCM bytes in the layout WavReader reads, through an OutputFile
// (output_file.h), as velotune's direct mode writes its output: nothing but a complete file ever
// appears under the final name, a kill leaves nothing behind, an existing file keeps its
// permissions, and a device or pipe is written in place, never replaced. Destroyed without
// commit() (an error on the way), it leaves the path as it was. Used by one thread at a time
// (velotune's, or the streaming thread of the WAV renderer); failures throw tuvi::base::Error
// naming the file.

#include "platform/media/output_file.h"

#include <cstdint>
#include <span>
#include <string>

struct sf_private_tag;

namespace tuvi::media {

class WavWriter {
public:
    // `format` is the libsndfile format code of the file to write, as WavReader::format() gives it.
    WavWriter(const std::string& path, int format, int channels, int sample_rate);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void write(std::span<const std::uint8_t> bytes);
    // Finishes the file and gives it its final place.
    void commit();

private:
    OutputFile m_output;
    sf_private_tag* m_file { nullptr };
};

}
