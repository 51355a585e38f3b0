#include "TuviMediaPlayer/playback.h"

#include "TuviMediaPlayer/decoding_source.h"

#include <algorithm>
#include <utility>

namespace tuvi::mediaplayer {

namespace {

// A seek reads the media from this much before its target. A container seeks to the picture key
// frame at or before the target, and the sound stored ahead of that key frame would be missed: up
// to one packet of sound after the target (23 ms of AAC, more in some files). More margin only
// costs decoding what is thrown away.
constexpr int64_t seek_lead_ms = 100;

}

Playback::Playback(const loop::Clock& clock)
    : m_clock(clock)
    , m_manual_clock(clock.is_manual())
{
}

Playback::~Playback() = default;

void Playback::open(const MediaLocation& location, const InputLimits& limits)
{
    close();
    // A local file opens at once, as a file does; a server is not waited for.
    int64_t wait_ms = m_manual_clock ? catch_up_ms : location.remote ? 0 : limits.open.count();
    open(std::make_unique<DecodingSource>(location, limits), wait_ms);
}

void Playback::open(std::unique_ptr<MediaSource> source, int64_t open_wait_ms)
{
    close();
    m_source = std::move(source);
    m_source->wait_for([this] { return m_source->phase() != MediaSource::Phase::Opening; }, open_wait_ms);
    see_opened();
}

void Playback::close()
{
    m_source.reset();
    m_ready = false;
    m_play_when_ready = false;
    m_reached_end = false;
    m_picture.reset();
    m_sound_handed_until_ms = -1;
    m_buffering_percent = -1;
    m_end_reported = false;
    m_clock.pause();
    m_clock.set_position(0);
    m_state = PlayState::NotStarted;
}

bool Playback::has_video() const
{
    return m_ready && m_source->info().has_video;
}

std::optional<AudioFormat> Playback::audio_format() const
{
    return m_ready ? m_source->info().audio : std::nullopt;
}

// The source failing to open is reported once, and leaves nothing open.
void Playback::see_opened()
{
    if (m_ready || !m_source)
        return;
    switch (m_source->phase()) {
    case MediaSource::Phase::Opening:
        return;
    case MediaSource::Phase::Failed: {
        std::string reason = m_source->failure_text();
        close();
        if (on_open_failed)
            on_open_failed(reason);
        return;
    }
    case MediaSource::Phase::Open:
        break;
    }
    m_ready = true;
    catch_up(0);
    show_due_picture(0);
    set_state(PlayState::Stopped);
    if (on_opened)
        on_opened();
    if (std::exchange(m_play_when_ready, false))
        play();
}

void Playback::play()
{
    if (!m_source)
        return;
    if (!m_ready) {
        m_play_when_ready = true;
        return;
    }
    if (m_state == PlayState::Playing || m_state == buffering_state)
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
    m_play_when_ready = false;
    if (m_state != PlayState::Playing && m_state != buffering_state)
        return;
    m_clock.pause();
    m_buffering_percent = -1;
    set_state(PlayState::Paused);
}

void Playback::stop()
{
    m_play_when_ready = false;
    if (!m_ready)
        return;
    m_clock.pause();
    m_buffering_percent = -1;
    seek(0);
    set_state(PlayState::Stopped);
}

void Playback::seek(int64_t ms)
{
    if (!m_ready)
        return;
    ms = std::max<int64_t>(ms, 0);
    if (length_ms() > 0)
        ms = std::min(ms, length_ms());
    m_source->seek(std::max<int64_t>(ms - seek_lead_ms, 0));
    m_reached_end = false;
    m_clock.set_position(ms);
    m_sound_handed_until_ms = -1;
    m_end_reported = false;
    catch_up(ms);
    show_due_picture(ms);
}

void Playback::set_rate(double rate)
{
    m_clock.set_rate(rate);
}

int64_t Playback::position_ms() const
{
    if (!m_ready)
        return 0;
    int64_t position = m_clock.position_ms();
    return length_ms() > 0 ? std::min(position, length_ms()) : position;
}

int64_t Playback::length_ms() const
{
    return m_ready ? m_source->info().duration_ms : 0;
}

void Playback::advance()
{
    if (!m_source)
        return;
    see_opened();
    if (!m_ready)
        return;
    int64_t position = position_ms();
    catch_up(position);
    follow_supply(position);
    position = position_ms();
    show_due_picture(position);
    hand_on_due_sound(position);
    report_end_text();
    Buffered buffered = m_source->buffered();
    bool nothing_left = buffered.ended && buffered.decoded_until_ms < 0;
    bool at_end = length_ms() > 0 && position >= length_ms();
    if (m_state == PlayState::Playing && (nothing_left || at_end)) {
        m_clock.pause();
        m_reached_end = true;
        set_state(PlayState::Stopped);
    }
}

void Playback::catch_up(int64_t position_ms)
{
    if (m_manual_clock)
        m_source->wait_for([&] { return has_what_is_due(position_ms); }, catch_up_ms);
}

// The source has decoded past the time for every stream it plays (sound a lead further), or can
// give no more for now.
bool Playback::has_what_is_due(int64_t position_ms) const
{
    Buffered buffered = m_source->buffered();
    if (buffered.full || buffered.ended)
        return true;
    const MediaInfo& info = m_source->info();
    bool pictures = !info.has_video || buffered.last_picture_ms > position_ms;
    bool sound = !info.audio || std::max(buffered.sound_until_ms, m_sound_handed_until_ms) > position_ms + sound_lead_ms;
    return pictures && sound;
}

// Holds the clock while nothing is decoded past it and more is to come; lets it run again once
// enough waits.
void Playback::follow_supply(int64_t position_ms)
{
    if (m_state != PlayState::Playing && m_state != buffering_state)
        return;
    Buffered buffered = m_source->buffered();
    int64_t ahead_ms = std::max(buffered.decoded_until_ms, m_sound_handed_until_ms) - position_ms;
    bool can_play = buffered.full || buffered.ended;
    if (m_state == PlayState::Playing) {
        if (can_play || ahead_ms > 0)
            return;
        m_clock.pause();
        set_state(buffering_state);
    }
    if (can_play || ahead_ms >= resume_ahead_ms) {
        m_buffering_percent = -1;
        m_clock.start();
        set_state(PlayState::Playing);
        return;
    }
    int percent = static_cast<int>(std::clamp<int64_t>(ahead_ms * 100 / resume_ahead_ms, 0, 99));
    if (percent != m_buffering_percent) {
        m_buffering_percent = percent;
        if (on_buffering)
            on_buffering(percent);
    }
}

void Playback::show_due_picture(int64_t position_ms)
{
    if (std::optional<VideoFrame> due = m_source->take_picture_due(position_ms)) {
        m_picture = std::move(due);
        if (on_picture_changed)
            on_picture_changed();
    }
}

void Playback::hand_on_due_sound(int64_t position_ms)
{
    if (m_state != PlayState::Playing)
        return;
    for (AudioChunk& chunk : m_source->take_sound_before(position_ms + sound_lead_ms + 1)) {
        int64_t end_ms = chunk_end_ms(chunk);
        m_sound_handed_until_ms = std::max(m_sound_handed_until_ms, end_ms);
        // Sound from before a seek's target, decoded from the key frame before it, is not heard:
        // the first sound after a seek is the sound at the target.
        if (end_ms <= position_ms)
            continue;
        drop_sound_before(chunk, position_ms);
        if (on_sound)
            on_sound(chunk);
    }
}

// Said once for each stretch of decoding: where and why the media broke off.
void Playback::report_end_text()
{
    if (m_end_reported)
        return;
    Buffered buffered = m_source->buffered();
    if (!buffered.ended)
        return;
    m_end_reported = true;
    if (!buffered.end_text.empty() && on_status)
        on_status(buffered.end_text);
}

void Playback::drop_sound_before(AudioChunk& chunk, int64_t position_ms) const
{
    if (chunk.time_ms >= position_ms)
        return;
    const AudioFormat format = *audio_format();
    const auto frames = (position_ms - chunk.time_ms) * format.sample_rate / 1000;
    const auto samples = std::min(static_cast<std::size_t>(frames) * format.channels, chunk.samples.size());
    chunk.samples.erase(chunk.samples.begin(), chunk.samples.begin() + static_cast<std::ptrdiff_t>(samples));
    chunk.time_ms = position_ms;
}

int64_t Playback::chunk_end_ms(const AudioChunk& chunk) const
{
    const AudioFormat& format = *m_source->info().audio;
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

}
