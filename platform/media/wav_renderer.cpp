/*
 * Writes the PCM samples on its input pin into a WavWriter opened when the graph leaves the
 * stopped state. It commits the file at end of stream or once the frame limit is reached. write
 * runs on the streaming thread, while Pause, Stop and SetFileName take m_csFilter. Failures are
 * stored under m_failure_mutex so failure() can be read from any thread, and are reported as
 * EC_ERRORABORT. A commit reports EC_COMPLETE.
 */
#include "platform/media/wav_renderer.h"

#include "platform/base/error.h"
#include "platform/media/media_errors.h"
#include "platform/media/wav_writer.h"

#include <algorithm>
#include <sndfile.h>

namespace tuvi::media {

namespace {

int sndfile_format(const WAVEFORMATEX& format)
{
    // 8-bit data is written as unsigned and everything else as 16-bit, since CheckMediaType admits
    // only those two.
    return SF_FORMAT_WAV | (format.wBitsPerSample == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
}

}

WavRendererPin::WavRendererPin(WavRenderer* filter, std::recursive_mutex& lock)
    : BaseInputPin(filter, lock, u"Input")
    , m_renderer(filter)
{
}

HRESULT WavRendererPin::CheckMediaType(const MediaType& type)
{
    const std::optional<WAVEFORMATEX> format = wave_format_of(type);
    // Needs a format block, the PCM tag, 8 or 16 bits and at least one channel. Every other type
    // is refused.
    const bool pcm = type.majortype == MEDIATYPE_Audio && type.subtype == MEDIASUBTYPE_PCM && format
        && format->wFormatTag == WAVE_FORMAT_PCM && (format->wBitsPerSample == 8 || format->wBitsPerSample == 16)
        && format->nChannels > 0;
    return pcm ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT WavRendererPin::Receive(IMediaSample* sample)
{
    const HRESULT result = BaseInputPin::Receive(sample);
    // A rejection from the base pin is passed back without writing.
    return result == S_OK ? m_renderer->write(sample) : result;
}

// An end of stream during a flush is ignored, so no file is committed.
HRESULT WavRendererPin::EndOfStream() { return IsFlushing() ? S_OK : m_renderer->finish(); }

WavRenderer::WavRenderer()
    : BaseFilterWith(CLSID_WavRenderer)
    , m_pin(std::make_unique<WavRendererPin>(this, m_csFilter))
{
}

WavRenderer::~WavRenderer() = default;

HRESULT WavRenderer::SetFileName(const std::string& file, const MediaType*)
{
    std::lock_guard lock(m_csFilter);
    m_file = file;
    return S_OK;
}

HRESULT WavRenderer::Pause()
{
    std::lock_guard lock(m_csFilter);
    // The file opens only on the step out of stopped with a connected pin. Pausing from running
    // skips this block.
    if (m_State == State_Stopped && m_pin->IsConnected()) {
        if (m_file.empty())
            return E_UNEXPECTED;
        // The dereference relies on CheckMediaType, which accepted only types that have a format
        // block.
        const WAVEFORMATEX format = *wave_format_of(m_pin->CurrentMediaType());
        try {
            m_writer = std::make_unique<WavWriter>(m_file, sndfile_format(format), format.nChannels, static_cast<int>(format.nSamplesPerSec));
        } catch (const base::Error& error) {
            // fail() stores the reason, posts EC_ERRORABORT and returns E_FAIL, so the pause
            // fails.
            return fail(error.utf8());
        }
        m_frames_written = 0;
        // Cleared under its own mutex because failure() may read it at the same time.
        std::lock_guard failure_lock(m_failure_mutex);
        m_failure.reset();
        // A limit of 0 or less commits an empty file at once. finish()'s answer is returned in
        // place of the base pause.
        if (m_frame_limit && *m_frame_limit <= 0)
            return finish();
    }
    return BaseFilter::Pause();
}

HRESULT WavRenderer::Stop()
{
    std::lock_guard lock(m_csFilter);
    // Resetting a writer that was never committed is how a stop before the end discards the file.
    const HRESULT result = BaseFilter::Stop();
    m_writer.reset();
    return result;
}

int WavRenderer::GetPinCount() { return 1; }

BasePin* WavRenderer::GetPin(int n) { return n == 0 ? m_pin.get() : nullptr; }

std::optional<std::string> WavRenderer::failure() const
{
    std::lock_guard lock(m_failure_mutex);
    return m_failure;
}

HRESULT WavRenderer::write(IMediaSample* sample)
{
    // After the limit is reached the writer is gone, and S_FALSE tells upstream to send no more.
    // Without a limit, a missing writer means the wrong state.
    if (!m_writer)
        return m_frame_limit ? S_FALSE : VFW_E_WRONG_STATE;
    std::uint8_t* data = nullptr;
    HRESULT result = sample->GetPointer(&data);
    if (FAILED(result))
        return result;
    // nBlockAlign is the bytes per frame, and a trailing partial frame is dropped.
    const std::size_t frame_bytes = wave_format_of(m_pin->CurrentMediaType())->nBlockAlign;
    auto frames = static_cast<std::int64_t>(static_cast<std::size_t>(sample->GetActualDataLength()) / frame_bytes);
    if (m_frame_limit)
        frames = std::min(frames, *m_frame_limit - m_frames_written);
    try {
        m_writer->write({ data, static_cast<std::size_t>(frames) * frame_bytes });
    } catch (const base::Error& error) {
        m_writer.reset();
        return fail(error.utf8());
    }
    m_frames_written += frames;
    // Reaching the limit commits the file and answers S_FALSE, unless the commit failed.
    if (!m_frame_limit || m_frames_written < *m_frame_limit)
        return S_OK;
    result = finish();
    return FAILED(result) ? result : S_FALSE;
}

HRESULT WavRenderer::finish()
{
    if (!m_writer)
        return VFW_E_WRONG_STATE;
    try {
        // The file takes its final name here. On failure the writer is discarded instead.
        m_writer->commit();
    } catch (const base::Error& error) {
        m_writer.reset();
        return fail(error.utf8());
    }
    m_writer.reset();
    NotifyEvent(EC_COMPLETE, S_OK, 0);
    return S_OK;
}

HRESULT WavRenderer::fail(const std::string& reason)
{
    {
        std::lock_guard lock(m_failure_mutex);
        m_failure = reason;
    }
    // The reason is stored before the event is posted, so a handler that calls failure() finds it.
    NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
    return E_FAIL;
}

}
