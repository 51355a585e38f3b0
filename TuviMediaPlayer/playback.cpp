#include "TuviMediaPlayer/playback.h"

#include "TuviMediaPlayer/media_file.h"

#include <algorithm>
#include <vector>

namespace tuvi::mediaplayer {

namespace {

// One advance() decodes at most this many packets: after a long stall (a debugger, a modal loop)
// the player skips ahead rather than freezing the page while it catches up.
constexpr int max_packets_per_advance = 400;

// A seek reads the file from this much before its target. A container seeks to the picture key
// frame at or before the target, and the sound stored ahead of that key frame would be missed: up
// to one packet of sound after the target (23 ms of AAC, more in some files). More margin only
// costs decoding what is thrown away.
constexpr int64_t seek_lead_ms = 100;

}

Playback::Playback(const loop::Clock& clock)
    : m_clock(clock)
{
}

Playback::~Playback() = default;

void Playback::open(const std::filesystem::path& file)
{
    close();
    m_media = std::make_unique<MediaFile>(file);
    set_state(PlayState::Stopped);
}

void Playback::close()
{
    m_media.reset();
    forget_decoded();
    m_reached_end = false;
    m_picture.reset();
    m_clock.pause();
    m_clock.set_position(0);
    m_state = PlayState::NotStarted;
}

bool Playback::has_video() const
{
    return m_media && m_media->has_video();
}

std::optional<AudioFormat> Playback::audio_format() const
{
    if (!m_media || !m_media->has_audio())
        return std::nullopt;
    return m_media->audio_format();
}

void Playback::play()
{
    if (!m_media || m_state == PlayState::Playing)
        return;
    // As a player does: after the end, playing starts the media again.
    if (m_reached_end)
        seek(0);
    m_clock.start();
    set_state(PlayState::Playing);
    advance();
}

void Playback::pause()
{
    if (!m_media || m_state != PlayState::Playing)
        return;
    m_clock.pause();
    set_state(PlayState::Paused);
}

void Playback::stop()
{
    if (!m_media)
        return;
    m_clock.pause();
    seek(0);
    set_state(PlayState::Stopped);
}

void Playback::seek(int64_t ms)
{
    if (!m_media)
        return;
    ms = std::clamp<int64_t>(ms, 0, std::max<int64_t>(length_ms(), 0));
    m_media->seek(std::max<int64_t>(ms - seek_lead_ms, 0));
    forget_decoded();
    m_reached_end = false;
    m_clock.set_position(ms);
    decode_up_to(ms);
    show_due_picture(ms);
}

void Playback::set_rate(double rate)
{
    m_clock.set_rate(rate);
}

int64_t Playback::position_ms() const
{
    return m_media ? std::min(m_clock.position_ms(), std::max<int64_t>(length_ms(), 0)) : 0;
}

int64_t Playback::length_ms() const
{
    return m_media ? m_media->duration_ms() : 0;
}

void Playback::advance()
{
    if (!m_media)
        return;
    int64_t position = position_ms();
    decode_up_to(position);
    show_due_picture(position);
    hand_on_due_sound(position);
    bool nothing_left = m_decoded_all && m_pictures.empty() && m_sound.empty();
    if (m_state == PlayState::Playing && (nothing_left || position >= length_ms())) {
        m_clock.pause();
        m_reached_end = true;
        set_state(PlayState::Stopped);
    }
}

bool Playback::wants_more(int64_t position_ms) const
{
    bool pictures_short = m_media->has_video() && (m_pictures.empty() || m_pictures.back().time_ms <= position_ms);
    bool sound_short = m_media->has_audio()
        && (m_sound.empty() || m_sound.back().time_ms <= position_ms + sound_lead_ms);
    return pictures_short || sound_short;
}

void Playback::decode_up_to(int64_t position_ms)
{
    std::vector<VideoFrame> pictures;
    std::vector<AudioChunk> sound;
    bool had_all = m_decoded_all;
    for (int packet = 0; !m_decoded_all && packet < max_packets_per_advance && wants_more(position_ms); ++packet) {
        m_decoded_all = !m_media->decode_next(pictures, sound);
        std::move(pictures.begin(), pictures.end(), std::back_inserter(m_pictures));
        std::move(sound.begin(), sound.end(), std::back_inserter(m_sound));
        pictures.clear();
        sound.clear();
    }
    if (!had_all && m_decoded_all && !m_media->error_text().empty() && on_status)
        on_status(m_media->error_text());
}

void Playback::show_due_picture(int64_t position_ms)
{
    bool changed = false;
    while (!m_pictures.empty() && m_pictures.front().time_ms <= position_ms) {
        m_picture = std::move(m_pictures.front());
        m_pictures.pop_front();
        changed = true;
    }
    if (changed && on_picture_changed)
        on_picture_changed();
}

void Playback::hand_on_due_sound(int64_t position_ms)
{
    if (m_state != PlayState::Playing)
        return;
    while (!m_sound.empty() && m_sound.front().time_ms <= position_ms + sound_lead_ms) {
        AudioChunk chunk = std::move(m_sound.front());
        m_sound.pop_front();
        // Sound from before a seek's target, decoded from the key frame before it, is not heard:
        // the first sound after a seek is the sound at the target.
        if (chunk_end_ms(chunk) <= position_ms)
            continue;
        drop_sound_before(chunk, position_ms);
        if (on_sound)
            on_sound(chunk);
    }
}

void Playback::drop_sound_before(AudioChunk& chunk, int64_t position_ms) const
{
    if (chunk.time_ms >= position_ms)
        return;
    const AudioFormat& format = m_media->audio_format();
    const auto frames = (position_ms - chunk.time_ms) * format.sample_rate / 1000;
    const auto samples = std::min(static_cast<std::size_t>(frames) * format.channels, chunk.samples.size());
    chunk.samples.erase(chunk.samples.begin(), chunk.samples.begin() + static_cast<std::ptrdiff_t>(samples));
    chunk.time_ms = position_ms;
}

int64_t Playback::chunk_end_ms(const AudioChunk& chunk) const
{
    const AudioFormat& format = m_media->audio_format();
    auto frames = static_cast<int64_t>(chunk.samples.size()) / format.channels;
    return chunk.time_ms + frames * 1000 / format.sample_rate;
}

void Playback::set_state(PlayState state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (on_state_changed)
        on_state_changed(state);
}

void Playback::forget_decoded()
{
    m_pictures.clear();
    m_sound.clear();
    m_decoded_all = false;
}

}
