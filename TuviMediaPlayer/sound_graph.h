#pragma once

// The player's sound on its way out: a graph of the media pipeline from a push source, through
// whatever registered filters render its PCM (the speed filter inserts itself there by merit and
// stretches the sound to the rate of the rate block), into the player's renderer on the audio
// device. Playback hands its decoded sound to queue(); the filters do their work inside that call.
//
// The graph runs from the start; what is heard is decided by the device, which plays only while
// set_playing(true). Loop thread only.

#include "TuviMediaPlayer/decoded_media.h"
#include "platform/com/com_ptr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tuvi::media {
class FilterGraph;
class PushSource;
}

namespace tuvi::mediaplayer {

class AudioDevice;
class SoundRenderer;

class SoundGraph {
public:
    // Opens the audio device for the format and builds the graph to it. Throws tuvi::base::Error
    // when no device opens or the graph cannot connect the sound to it.
    explicit SoundGraph(const AudioFormat& format);
    ~SoundGraph();
    SoundGraph(const SoundGraph&) = delete;
    SoundGraph& operator=(const SoundGraph&) = delete;

    void queue(const AudioChunk& chunk);
    void set_playing(bool playing);
    // Throws away the sound not yet heard, in the filters and on the device: a seek or a stop.
    void clear();
    // 0.0 silent .. 1.0 as decoded.
    void set_gain(double gain);
    // Milliseconds of sound on the device not yet played.
    int64_t queued_ms() const;
    // Whether a filter stands between the sound and the device: the speed filter, when it is
    // registered. Without it the sound plays at 1.0 whatever the rate.
    bool stretches() const;
    // The names of the graph's filters, in the order they were added.
    std::vector<std::u16string> filter_names() const;
    // The SDL driver in use.
    std::string driver() const;

    // Frames per buffer the source pushes: about a tenth of a second, so that the speed filter's
    // output buffers stay small.
    static constexpr int buffers_per_second = 10;

private:
    std::unique_ptr<AudioDevice> m_device;
    com::ComPtr<media::FilterGraph> m_graph;
    com::ComPtr<media::PushSource> m_source;
    com::ComPtr<SoundRenderer> m_renderer;
};

}
