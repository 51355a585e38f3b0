#include "TuviMediaPlayer/playback_rate.h"

#include "TuviMediaPlayer/playback.h"
#include "TuviMediaPlayer/sound_graph.h"
#include "contracts/rate_block.h"
#include "platform/base/error.h"

#include <optional>

namespace tuvi::mediaplayer {

PlaybackRate::PlaybackRate(Playback& playback)
    : m_playback(playback)
{
}

PlaybackRate::~PlaybackRate() = default;

double PlaybackRate::on_grid(double rate)
{
    if (!contracts::rate_tenths(rate))
        throw base::Error("the rate must be between 0.5 and 8.0 in steps of 0.1");
    return contracts::block_rate(rate);
}

double PlaybackRate::rate() const { return m_playback.rate(); }

void PlaybackRate::set(double rate)
{
    const double played = on_grid(rate);
    open_block();
    if (m_block)
        m_block->set_tenths(*contracts::rate_tenths(played));
    m_playback.set_rate(played);
}

void PlaybackRate::open_block()
{
    if (m_block)
        return;
    try {
        m_block = contracts::RateBlock::open_or_create();
    } catch (const base::Error&) {
        return;
    }
    if (m_block->existed())
        return;
    if (std::optional<int> tenths = contracts::rate_tenths(m_playback.rate()))
        m_block->set_tenths(*tenths);
}

// A difference outside the filter's range is one the filter rewrites to 1.0 at its next sample.
void PlaybackRate::follow()
{
    if (!m_block)
        return;
    const std::optional<double> rate = contracts::played_rate(m_block->difference());
    // Only a change re-anchors the clock: re-anchoring on every frame would drop a fraction of a
    // millisecond each time.
    if (rate && *rate != m_playback.rate())
        m_playback.set_rate(*rate);
}

bool PlaybackRate::sound_follows(const SoundGraph& sound) const { return m_block && sound.stretches(); }

}
