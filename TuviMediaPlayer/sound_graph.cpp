/*
 * Plays sound by pushing chunks into a source filter, which a filter graph connects to the
 * player's own renderer over the audio device. The device is opened first and both filters are
 * added. The source is then rendered only into renderers already in the graph, and the graph runs
 * from the constructor on. Playing, clearing, gain and the queue length go to the device directly.
 */
#include "TuviMediaPlayer/sound_graph.h"

#include "TuviMediaPlayer/audio_device.h"
#include "TuviMediaPlayer/sound_renderer.h"
#include "platform/base/error.h"
#include "platform/media/filter_graph.h"
#include "platform/media/filter_mapper.h"
#include "platform/media/graph_builder.h"
#include "platform/media/graph_walk.h"
#include "platform/media/push_source.h"
#include "platform/registry/registry.h"

namespace tuvi::mediaplayer {

using com::FAILED;

SoundGraph::SoundGraph(const AudioFormat& format)
    : m_device(AudioDevice::open(format))
    , m_graph(com::make<media::FilterGraph>())
    , m_source(com::make<media::PushSource>(format.channels, format.sample_rate, AudioFormat::bits_per_sample,
                                            static_cast<std::size_t>(format.sample_rate / buffers_per_second)))
    , m_renderer(com::make<SoundRenderer>(*m_device))
{
    m_graph->AddFilter(m_renderer.get(), u"Sound Renderer");
    m_graph->AddFilter(m_source.get(), u"Sound Source");
    media::FilterMapper mapper(registry::Registry::user());
    // The mapper may put a filter between the source and the renderer; stretches() reports when it
    // did.
    if (FAILED(media::GraphBuilder(*m_graph, mapper).RenderEx(m_source->pin(), media::AM_RENDEREX_RENDERTOEXISTINGRENDERERS)))
        throw base::Error("the player's sound cannot be connected to the audio device");
    if (FAILED(m_graph->Run()))
        throw base::Error("the player's sound graph does not start");
}

SoundGraph::~SoundGraph() = default;

void SoundGraph::queue(const AudioChunk& chunk)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(chunk.samples.data());
    // Two bytes per sample value, and the chunk's milliseconds become the graph's time units.
    m_source->push(std::span(bytes, chunk.samples.size() * sizeof(int16_t)), chunk.time_ms * media::UNITS_PER_MILLISECOND);
}

void SoundGraph::set_playing(bool playing) { m_device->set_playing(playing); }

void SoundGraph::clear()
{
    // The source is flushed before the device, so nothing queued upstream refills the device.
    m_source->flush();
    m_device->clear();
}

void SoundGraph::set_gain(double gain) { m_device->set_gain(gain); }

int64_t SoundGraph::queued_ms() const { return m_device->queued_ms(); }

bool SoundGraph::stretches() const
{
    return media::filter_after(m_source->pin()).get() != static_cast<media::IBaseFilter*>(m_renderer.get());
}

std::vector<std::u16string> SoundGraph::filter_names() const
{
    std::vector<com::ComPtr<media::IBaseFilter>> filters;
    m_graph->EnumFilters(filters);
    std::vector<std::u16string> names;
    for (const auto& filter : filters) {
        media::FILTER_INFO info;
        filter->QueryFilterInfo(&info);
        names.push_back(info.achName);
    }
    return names;
}

std::string SoundGraph::driver() const { return m_device->driver(); }

}
