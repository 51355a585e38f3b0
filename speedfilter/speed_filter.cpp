/*
 * Implements the speed filter on the transform base. Type checks accept 8- or 16-bit PCM on input
 * and offer only that same type on output. Buffer negotiation asks for output buffers three times
 * the input's, and CheckConnect lets only the instance under the registered name connect.
 * Transform applies the rate read from the rate block, copies the whole sample with CopySample,
 * then overwrites the copy with stretched bytes when the routine chosen at the last start from
 * stopped stretches this format at this rate.
 */
#include "speedfilter/speed_filter.h"

#include "platform/base/error.h"
#include "platform/media/media_errors.h"
#include "speedfilter/stretch_setting.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tuvi::speedfilter {

using com::E_FAIL;
using com::E_INVALIDARG;
using com::E_OUTOFMEMORY;
using com::E_POINTER;
using com::E_UNEXPECTED;
using com::FAILED;
using com::S_FALSE;
using com::S_OK;
using media::FILTER_INFO;
using media::VFW_E_BUFFER_OVERFLOW;
using media::VFW_E_TYPE_NOT_ACCEPTED;
using media::VFW_S_NO_MORE_ITEMS;
using timescale::StretchResult;

namespace {

// Output buffers hold three input buffers: the routine produces up to twice its input plus what
// it carried.
constexpr long k_output_buffer_factor = 3;
// Output bytes when the input's samples have no fixed size to go by.
constexpr long k_variable_output_bytes = 100000;

// Copies one of the sample's flags, whose query answers S_OK or S_FALSE.
HRESULT copy_flag(HRESULT (IMediaSample::*query)(), HRESULT (IMediaSample::*set)(bool), IMediaSample* in, IMediaSample* out)
{
    const HRESULT state = (in->*query)();
    // Any answer but S_OK or S_FALSE, an error included, becomes E_UNEXPECTED, and the output's
    // flag is left as it was.
    if (state != S_OK && state != S_FALSE)
        return E_UNEXPECTED;
    return (out->*set)(state == S_OK);
}

}

media::BaseFilter* SpeedFilter::CreateInstance(com::IUnknown*, HRESULT* result)
{
    // The nothrow form yields null on allocation failure instead of throwing, since no exception
    // may leave the filter.
    SpeedFilter* filter = new (std::nothrow) SpeedFilter();
    if (!filter && result)
        *result = E_OUTOFMEMORY;
    return filter;
}

SpeedFilter::SpeedFilter()
    : TransformFilter(CLSID_Velotune)
{
    try {
        // A thrown base::Error leaves m_rate_block null, and Transform then skips reading a rate.
        m_rate_block = contracts::RateBlock::open_or_create();
    } catch (const base::Error&) {
        // Without its block the filter has no rate channel and plays at 1.0.
    }
}

SpeedFilter::~SpeedFilter() = default;

HRESULT SpeedFilter::NonDelegatingQueryInterface(const com::Guid& iid, void** out)
{
    if (!out)
        return E_POINTER;
    return TransformFilter::NonDelegatingQueryInterface(iid, out);
}

// Registration runs through the library's DllRegisterServer, not through filter objects.
const media::FilterSetup* SpeedFilter::GetSetupData() { return nullptr; }

HRESULT SpeedFilter::CheckInputType(const MediaType* type)
{
    if (!type)
        return E_POINTER;
    const std::optional<media::WAVEFORMATEX> format = media::wave_format_of(*type);
    // Channels are not checked here: a 16-bit six-channel stream connects, and since neither
    // routine stretches it, its samples pass through as copies.
    const bool pcm = type->majortype == media::MEDIATYPE_Audio && format && format->wFormatTag == media::WAVE_FORMAT_PCM
        && (format->wBitsPerSample == 8 || format->wBitsPerSample == 16);
    return pcm ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT SpeedFilter::CheckTransform(const MediaType* in, const MediaType* out)
{
    if (!in || !out)
        return E_POINTER;
    const HRESULT input = CheckInputType(in);
    if (input != S_OK)
        return input;
    // The output type must equal the input's exactly, the one type GetMediaType offers.
    return *in == *out ? S_OK : E_FAIL;
}

HRESULT SpeedFilter::GetMediaType(int position, MediaType* type)
{
    if (!m_pInput->IsConnected())
        return E_UNEXPECTED;
    if (position < 0)
        return E_INVALIDARG;
    // Position 0 is the input's current type; position 1 and beyond report no more items.
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    if (!type)
        return E_POINTER;
    *type = m_pInput->CurrentMediaType();
    return S_OK;
}

HRESULT SpeedFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    if (!allocator || !request)
        return E_POINTER;
    if (!m_pInput->IsConnected())
        return E_UNEXPECTED;
    IMemAllocator* input_allocator = nullptr;
    HRESULT result = m_pInput->GetAllocator(&input_allocator);
    if (FAILED(result))
        return result;
    ALLOCATOR_PROPERTIES input;
    result = input_allocator->GetProperties(&input);
    // The reference GetAllocator added is dropped as soon as the properties are read.
    input_allocator->Release();
    if (FAILED(result))
        return result;

    const MediaType& type = m_pInput->CurrentMediaType();
    // At least one buffer, each three input buffers long: 4 input buffers of 8,820 bytes ask for 4
    // of 26,460.
    request->cBuffers = std::max(input.cBuffers, 1L);
    request->cbBuffer = k_output_buffer_factor * input.cbBuffer;
    // An input allocator without a buffer size falls back to the fixed sample size (0 for variable
    // samples) plus the routine's carry, tripled.
    if (request->cbBuffer <= 0) {
        const long sample_size = type.bFixedSizeSamples ? static_cast<long>(type.lSampleSize) : 0;
        request->cbBuffer = k_output_buffer_factor * (sample_size + static_cast<long>(m_time_scale.CarryLength()));
    }
    // Variable-size samples give no size to go by, so their buffers get at least 100,000 bytes.
    if (!type.bFixedSizeSamples && request->cbBuffer < k_variable_output_bytes)
        request->cbBuffer = k_variable_output_bytes;

    ALLOCATOR_PROPERTIES actual;
    result = allocator->SetProperties(request, &actual);
    if (FAILED(result))
        return result;
    // An allocator that grants fewer or smaller buffers than asked fails the negotiation rather
    // than leaving Transform too little room.
    return actual.cBuffers < request->cBuffers || actual.cbBuffer < request->cbBuffer ? E_FAIL : S_OK;
}

// The graph adds a filter it inserts by itself under its registered name and renames a second one
// in the same graph, so only the first instance of a graph connects.
HRESULT SpeedFilter::CheckConnect(PIN_DIRECTION, IPin*)
{
    media::IBaseFilter* self = nullptr;
    // Without the interface, or outside a graph, the connection is allowed; only an instance
    // inside a graph is judged by its name.
    if (FAILED(QueryInterface(media::IID_IBaseFilter, reinterpret_cast<void**>(&self))))
        return S_OK;
    FILTER_INFO info;
    const HRESULT queried = self->QueryFilterInfo(&info);
    self->Release();
    if (FAILED(queried) || !info.pGraph)
        return S_OK;
    // The info's reference to the graph is released here, since only the name is needed.
    info.pGraph.reset();
    return info.achName == k_filter_name ? S_OK : E_FAIL;
}

HRESULT SpeedFilter::CopySample(IMediaSample* in, IMediaSample* out)
{
    if (!in || !out)
        return E_POINTER;
    std::uint8_t* source = nullptr;
    std::uint8_t* target = nullptr;
    HRESULT result = in->GetPointer(&source);
    if (FAILED(result))
        return result;
    result = out->GetPointer(&target);
    if (FAILED(result))
        return result;
    const long length = in->GetActualDataLength();
    // The output buffer is three times the input's as negotiated; a sample from elsewhere that
    // does not fit is refused rather than written past the buffer.
    if (length < 0 || length > out->GetSize())
        return VFW_E_BUFFER_OVERFLOW;
    std::memcpy(target, source, static_cast<std::size_t>(length));

    media::REFERENCE_TIME start = 0;
    media::REFERENCE_TIME stop = 0;
    // Times are copied only when the input has them set; otherwise the output's are left
    // untouched.
    if (in->GetTime(&start, &stop) == S_OK)
        out->SetTime(&start, &stop);
    if (in->GetMediaTime(&start, &stop) == S_OK)
        out->SetMediaTime(&start, &stop);
    result = copy_flag(&IMediaSample::IsSyncPoint, &IMediaSample::SetSyncPoint, in, out);
    if (FAILED(result))
        return result;
    std::unique_ptr<MediaType> type;
    in->GetMediaType(type);
    out->SetMediaType(type.get());
    result = copy_flag(&IMediaSample::IsPreroll, &IMediaSample::SetPreroll, in, out);
    if (FAILED(result))
        return result;
    result = copy_flag(&IMediaSample::IsDiscontinuity, &IMediaSample::SetDiscontinuity, in, out);
    if (FAILED(result))
        return result;
    // Only a sample copied through every step above gets the input's length.
    out->SetActualDataLength(length);
    return S_OK;
}

HRESULT SpeedFilter::SetRate(double rate)
{
    m_similarity.SetRate(rate);
    // Both routines take the rate, so either has it when a stream picks it; only the
    // fixed-position routine's refusal of a rate seeds the block anew. The call succeeds whatever
    // the rate.
    if (!m_time_scale.SetRate(rate) && m_rate_block)
        m_rate_block->seed();
    return S_OK;
}

HRESULT SpeedFilter::Pause()
{
    {
        std::lock_guard lock(m_csFilter);
        // Only a start from stopped rereads the setting; pausing a running stream keeps the
        // routine it started with.
        if (m_State == media::State_Stopped)
            m_high_quality = high_quality_stretch_chosen();
    }
    return TransformFilter::Pause();
}

HRESULT SpeedFilter::Transform(IMediaSample* in, IMediaSample* out)
{
    // The rate is reread before every sample, so a change takes effect from the next one.
    if (m_rate_block)
        SetRate(contracts::tenths_rate(m_rate_block->difference()));
    HRESULT result = CopySample(in, out);
    if (FAILED(result))
        return result;
    // A type without a wave format gives a zeroed format, whose 0 channels neither routine
    // stretches, so the copy stands.
    const media::WAVEFORMATEX format = media::wave_format_of(m_pInput->CurrentMediaType()).value_or(media::WAVEFORMATEX {});
    if (m_high_quality)
        m_similarity.SetSampleRate(static_cast<int>(format.nSamplesPerSec));
    // At 1.0, or for a layout the chosen routine does not handle, the output is the plain copy
    // made above.
    if (!(m_high_quality ? m_similarity.Stretches(format.nChannels, format.wBitsPerSample)
                         : m_time_scale.Stretches(format.nChannels, format.wBitsPerSample)))
        return S_OK;
    std::uint8_t* source = nullptr;
    std::uint8_t* target = nullptr;
    result = in->GetPointer(&source);
    if (FAILED(result))
        return result;
    result = out->GetPointer(&target);
    if (FAILED(result))
        return result;
    const std::span<const std::uint8_t> input { source, static_cast<std::size_t>(in->GetActualDataLength()) };
    // The output span is the whole buffer, not the copied length, since stretched audio can be
    // longer than its input.
    const std::span<std::uint8_t> output { target, static_cast<std::size_t>(out->GetSize()) };
    const auto stretch = m_high_quality ? m_similarity.StretchSamples(format.nChannels, format.wBitsPerSample, input, output)
                                        : m_time_scale.StretchSamples(format.nChannels, format.wBitsPerSample, input, output);
    if (stretch.result == StretchResult::Stretched)
        out->SetActualDataLength(static_cast<long>(stretch.output_bytes));
    return S_OK;
}

}
