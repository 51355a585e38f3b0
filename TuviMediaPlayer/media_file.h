#pragma once

// A media file opened for playback: FFmpeg demuxes it and decodes its best video and audio
// streams into VideoFrame pictures and AudioChunk sound (decoded_media.h). Playback owns one per
// file it plays and calls it from its decoding thread only.
//
// A file that cannot be opened, or holds neither picture nor sound, is refused when it is
// opened. A stream that breaks later ends like the end of the media: what was decoded before stays
// good, and error_text() says what went wrong.

#include "TuviMediaPlayer/decoded_media.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVPacket;

namespace tuvi::mediaplayer {

class PictureConverter;
class SoundConverter;
class StreamDecoder;

// Opens the media by name (a path, or a URL FFmpeg reads) and reads its stream information: the one
// open path of the player, which playback and segment recording both take. The caller owns the
// context and closes it with avformat_close_input. Throws tuvi::base::Error naming the media and
// the reason.
AVFormatContext* open_media_input(const std::filesystem::path& file);

class MediaFile {
public:
    // Throws tuvi::base::Error naming the file and the reason.
    explicit MediaFile(const std::filesystem::path& file);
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
    // Goes to the key frame at or before the time; decoding continues from there.
    void seek(int64_t ms);
    const std::string& error_text() const { return m_error_text; }

private:
    void open_streams();
    bool drain(std::vector<VideoFrame>& pictures, std::vector<AudioChunk>& sound);
    bool decode_packet(const AVPacket* packet, std::vector<VideoFrame>& pictures, std::vector<AudioChunk>& sound);

    std::filesystem::path m_file;
    AVFormatContext* m_format { nullptr };
    AVPacket* m_packet { nullptr };
    std::unique_ptr<StreamDecoder> m_video;
    std::unique_ptr<StreamDecoder> m_audio;
    std::unique_ptr<PictureConverter> m_pictures;
    std::unique_ptr<SoundConverter> m_sound;
    int64_t m_duration_ms { 0 };
    // The latest media time decoded since the last seek.
    int64_t m_decoded_until_ms { 0 };
    bool m_ended { false };
    std::string m_error_text;
};

}
