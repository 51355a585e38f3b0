#pragma once

// A media file or stream opened for playback: FFmpeg demuxes it and decodes its best video and
// audio streams into VideoFrame pictures and AudioChunk sound (decoded_media.h). The decoding
// source (decoding_source.h) owns one per lecture and calls it from its decoding thread only; every
// blocking read gives up by the InterruptDeadline the source arms.
//
// Media that cannot be opened, or holds neither picture nor sound, is refused when it is opened. A
// stream that breaks later (a read cut short, damaged data, memory running out) ends like the end
// of the media: what was decoded before stays good, and error_text() says what went wrong.

#include "TuviMediaPlayer/decoded_media.h"
#include "TuviMediaPlayer/media_input.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct AVPacket;

namespace tuvi::mediaplayer {

class PictureConverter;
class SoundConverter;
class StreamDecoder;

class MediaFile {
public:
    // Opens with open_media_input; the interrupt must outlive the media file. Throws
    // tuvi::base::Error naming the media and the reason.
    MediaFile(const MediaLocation& location, InterruptDeadline& interrupt, const InputLimits& limits = {});
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // Milliseconds; 0 when the container does not say.
    int64_t duration_ms() const { return m_duration_ms; }
    bool has_video() const { return m_video != nullptr; }
    bool has_audio() const { return m_audio != nullptr; }
    // Valid when has_audio().
    const AudioFormat& audio_format() const;

    // Reads and decodes the next packet, appending what it yields (also when it returns false:
    // the decoders give up what they held at the end). Returns false at the end of the media,
    // or of its good part: then error_text() says where it broke off.
    bool decode_next(std::vector<VideoFrame>& pictures, std::vector<AudioChunk>& sound);
    // Goes to the key frame at or before the time; decoding continues from there. Throws
    // tuvi::base::Error when the media cannot seek there.
    void seek(int64_t ms);
    const std::string& error_text() const { return m_error_text; }

private:
    void open_streams();
    bool drain(std::vector<VideoFrame>& pictures, std::vector<AudioChunk>& sound);
    bool read_and_decode(std::vector<VideoFrame>& pictures, std::vector<AudioChunk>& sound);
    bool decode_packet(const AVPacket* packet, std::vector<VideoFrame>& pictures, std::vector<AudioChunk>& sound);
    std::string read_error_text(int error) const;

    std::filesystem::path m_file;
    InterruptDeadline& m_interrupt;
    FormatContext m_format;
    PacketPointer m_packet;
    std::unique_ptr<StreamDecoder> m_video;
    std::unique_ptr<StreamDecoder> m_audio;
    std::unique_ptr<PictureConverter> m_pictures;
    std::unique_ptr<SoundConverter> m_sound;
    int64_t m_duration_ms { 0 };
    // The latest media time decoded since the last seek.
    int64_t m_decoded_until_ms { 0 };
    bool m_ended { false };
    // Packets the decoders refused since the last good one.
    int m_bad_packets { 0 };
    std::string m_error_text;
};

}
