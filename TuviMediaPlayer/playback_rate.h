#pragma once

// The native player's rate, in one place. It lives in the rate block (contracts/rate_block.h),
// which the speed filter in the sound graph reads: setting the rate writes the block and moves the
// media clock; following reads the block on every frame and moves the clock to what it says, so
// that the pictures keep in step with the sound whoever wrote the rate (the player control's speed
// buttons through another player, ratewriter). Only rates on the block's grid (0.5 to 8.0 in
// steps of 0.1) are played, each exactly as the filter plays it.
//
// The block is held from the first media opened on, so that the rate set stays while no speed
// filter holds it; a block that cannot be made leaves the rate to the media clock alone, and the
// sound at 1.0. UI thread only, like the form that owns it.

#include <memory>

namespace tuvi::contracts {
class RateBlock;
}

namespace tuvi::mediaplayer {

class Playback;
class SoundGraph;

class PlaybackRate {
public:
    explicit PlaybackRate(Playback& playback);
    ~PlaybackRate();
    PlaybackRate(const PlaybackRate&) = delete;
    PlaybackRate& operator=(const PlaybackRate&) = delete;

    // The rate exactly as the speed filter plays it. Throws tuvi::base::Error for a rate off the
    // grid, saying which rates there are.
    static double on_grid(double rate);

    // Media milliseconds per clock millisecond now.
    double rate() const;
    // Plays at the rate (on_grid) from now on, through the block when there is one. Throws like
    // on_grid, changing nothing.
    void set(double rate);
    // Opens the block when it is not held yet; a block made new takes the rate played now.
    void open_block();
    // Moves the clock to the rate the block carries, when it carries one and that is another.
    void follow();
    // Whether the sound through `sound` plays at the rate: the block is held and a speed filter
    // stands in the graph.
    bool sound_follows(const SoundGraph& sound) const;

private:
    Playback& m_playback;
    std::unique_ptr<contracts::RateBlock> m_block;
};

}
