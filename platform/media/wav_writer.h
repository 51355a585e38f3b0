#pragma once

// Writes a WAV file from raw PCM bytes in the layout WavReader reads, so that nothing but a
// complete file ever appears under the final name: the data goes to a temporary file next to it,
// which commit() renames into place. Destroyed without commit() (an error on the way), it removes
// the temporary file and leaves no output behind. Used by one thread at a time (velotune's, or
// the streaming thread of the WAV renderer); failures throw tuvi::base::Error naming the file.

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
    // Finishes the file and gives it its final name.
    void commit();

private:
    // Closes and removes the temporary file.
    void discard();

    std::string m_path;
    std::string m_temporary_path;
    int m_fd { -1 };
    sf_private_tag* m_file { nullptr };
    bool m_committed { false };
};

}
