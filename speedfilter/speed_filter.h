#pragma once

// SpeedFilter, the filter of Velotune.ax: a transform filter for 8- and 16-bit PCM audio whose
// output type is its input type. Every input sample is copied into an output sample and, unless
// the rate is 1.0, its audio replaced by the time-scaled audio of the routine, so that it plays
// faster or slower at the same pitch. The rate is read from the rate block before every sample.
// Which routine stretches, the fixed-position one or the waveform-similarity one of higher
// quality, the user's setting (stretch_setting.h) says; it is read when a stream starts, that is
// when the stopped filter is paused or run.
//
// The graph builder makes it through the class factory (merit one above preferred) on the thread
// that builds the graph, where the type and connection checks run too; Transform runs on the
// upstream streaming thread under the base's receive lock. It keeps its time-scale state for its
// whole life: stops, flushes, seeks and reconnections do not clear it. Like every filter it
// answers with HRESULTs and lets no exception out.

#include "contracts/rate_block.h"
#include "platform/media/transform_filter.h"
#include "speedfilter/timescale/similarity_stretch.h"
#include "speedfilter/timescale/time_scale_state.h"

#include <memory>

namespace tuvi::speedfilter {

using media::ALLOCATOR_PROPERTIES;
using media::HRESULT;
using media::IMediaSample;
using media::IMemAllocator;
using media::IPin;
using media::MediaType;
using media::PIN_DIRECTION;

inline constexpr com::Guid CLSID_Velotune = com::guid("{2084189C-B81E-4341-B6B8-2DD2BC8207FF}");

// The name the graph gives the filter it inserts by itself; a filter of any other name in a graph
// refuses every connection.
inline constexpr const char16_t* k_filter_name = u"Velotune";

class SpeedFilter final : public media::TransformFilter {
public:
    // The creation function of the factory template: a new filter holding one reference, or null
    // with *result E_OUTOFMEMORY. `outer` is not used: the base filter does not aggregate.
    static media::BaseFilter* CreateInstance(com::IUnknown* outer, HRESULT* result);

    HRESULT NonDelegatingQueryInterface(const com::Guid& iid, void** out) override;
    const media::FilterSetup* GetSetupData() override;
    HRESULT Transform(IMediaSample* in, IMediaSample* out) override;
    HRESULT CheckInputType(const MediaType* type) override;
    HRESULT CheckTransform(const MediaType* in, const MediaType* out) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT GetMediaType(int position, MediaType* type) override;
    HRESULT CheckConnect(PIN_DIRECTION direction, IPin* pin) override;
    // From stopped, reads the user's choice of routine before the stream starts.
    HRESULT Pause() override;

    // Copies data, times, flags and type of `in` into `out`.
    HRESULT CopySample(IMediaSample* in, IMediaSample* out);
    // Takes a rate read from the block; outside 0.5..8.0 it plays 1.0 and seeds the block anew.
    HRESULT SetRate(double rate);

    const timescale::TimeScaleState& time_scale() const { return m_time_scale; }
    const timescale::SimilarityStretch& similarity_stretch() const { return m_similarity; }
    // Whether the stream plays through the higher-quality routine, as chosen when it started.
    bool high_quality() const { return m_high_quality; }
    // Whether the filter has its rate channel (the block could be opened or made).
    bool has_rate_block() const { return static_cast<bool>(m_rate_block); }

private:
    SpeedFilter();
    ~SpeedFilter() override;

    // Null when the block could not be opened: then the filter plays at 1.0.
    std::unique_ptr<contracts::RateBlock> m_rate_block;
    timescale::TimeScaleState m_time_scale;
    timescale::SimilarityStretch m_similarity;
    bool m_high_quality { false };
};

}
