/*
 * Streams a loaded WAV file through one PCM output pin on a thread of its own. Run starts the
 * thread, and Stop, Seek and the destructor join it. Load opens the reader and fixes the media
 * type while the pin is unconnected, and the pin reads that type and the buffer size through
 * callbacks. The thread calls deliver_next until it gets anything but S_OK or m_stopping is set.
 * Seek flushes downstream, moves the reader and restarts the thread if it was running.
 */
#include "platform/media/wav_source.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/com/error_info.h"
#include "platform/media/media_errors.h"
#include "platform/media/wav_reader.h"

#include <algorithm>

namespace tuvi::media {

namespace {

// Buffers in flight between the source and the next filter.
constexpr long k_buffers = 4;

}

WavSource::WavSource()
    : BaseFilterWith(CLSID_WavSource)
    , m_pin(std::make_unique<PcmOutputPin>(this, m_csFilter, [this] { return file_type(); }, [this] { return sample_frames(); }, k_buffers))
{
}

// The thread must be joined before the members it uses are destroyed.
WavSource::~WavSource() { stop_streaming(); }

HRESULT WavSource::Load(const std::string& file, const MediaType*)
{
    std::lock_guard lock(m_csFilter);
    // The type the pin connected with must not change under it.
    if (m_pin->IsConnected())
        return VFW_E_ALREADY_CONNECTED;
    try {
        // The reader is built in a local first, so a failed open leaves the previous reader and
        // type in place.
        auto reader = std::make_unique<WavReader>(file);
        m_type = std::make_unique<MediaType>(pcm_media_type(reader->channels(), reader->sample_rate(), reader->bits_per_sample()));
        m_reader = std::move(reader);
        m_next_frame = 0;
        return S_OK;
    } catch (const base::Error& error) {
        // The message goes out as COM error info for the caller to read.
        com::set_error_info({ base::utf8_to_utf16(error.utf8()), u"WAV source", IID_IFileSourceFilter });
        return E_FAIL;
    }
}

std::size_t WavSource::sample_frames() const
{
    // An explicit size wins. Otherwise a tenth of a second, at least 1 frame: 44100 Hz gives 4410,
    // 8 Hz gives 1, and no reader gives 1.
    if (m_sample_frames > 0)
        return m_sample_frames;
    const int rate = m_reader ? m_reader->sample_rate() : 0;
    return static_cast<std::size_t>(std::max(1, rate / 10));
}

std::int64_t WavSource::frames() const { return m_reader ? m_reader->frames() : 0; }

int WavSource::GetPinCount() { return 1; }

BasePin* WavSource::GetPin(int n) { return n == 0 ? m_pin.get() : nullptr; }

HRESULT WavSource::Run(REFERENCE_TIME start)
{
    std::lock_guard lock(m_csFilter);
    const HRESULT result = BaseFilter::Run(start);
    // The thread starts only after the base Run answered S_OK and the pin is connected.
    if (result == S_OK && m_pin->IsConnected())
        start_streaming();
    return result;
}

HRESULT WavSource::Stop()
{
    std::lock_guard lock(m_csFilter);
    // The thread is joined before the base stop.
    stop_streaming();
    return BaseFilter::Stop();
}

HRESULT WavSource::Seek(std::int64_t frame)
{
    std::lock_guard lock(m_csFilter);
    if (!m_reader)
        return E_UNEXPECTED;
    // Seeking to frames() is allowed and puts the reader at the end.
    if (frame < 0 || frame > m_reader->frames())
        return com::E_INVALIDARG;
    const bool streaming = m_thread.joinable();
    // The begin-flush makes downstream drop what it holds. The thread is then joined, and the
    // end-flush follows before streaming resumes.
    if (streaming) {
        m_pin->DeliverBeginFlush();
        stop_streaming();
        m_pin->DeliverEndFlush();
    }
    try {
        m_reader->seek(frame);
    } catch (const base::Error&) {
        return E_FAIL;
    }
    m_next_frame = frame;
    // The new segment starts at the seek position. For example, frame 22050 at 44100 Hz starts
    // half a second in.
    m_pin->DeliverNewSegment(frame * UNITS_PER_SECOND / m_reader->sample_rate(), 0, 1.0);
    if (streaming)
        start_streaming();
    return S_OK;
}

void WavSource::start_streaming()
{
    // This does nothing while a thread runs. m_stopping is cleared before the new thread can read
    // it.
    if (m_thread.joinable())
        return;
    m_stopping = false;
    m_thread = std::thread([this] { stream(); });
}

// The streaming thread may wait in the allocator for a free buffer; decommitting wakes it.
void WavSource::stop_streaming()
{
    if (!m_thread.joinable())
        return;
    m_stopping = true;
    // After the join the pin is made active again unless the filter is stopped, so a thread
    // restarted by Seek can get buffers.
    m_pin->Inactive();
    m_thread.join();
    if (m_State != State_Stopped)
        m_pin->Active();
}

void WavSource::stream()
{
    HRESULT result = S_OK;
    while (!m_stopping && result == S_OK)
        result = deliver_next();
    // A requested stop posts no event and sends no end of stream.
    if (m_stopping)
        return;
    if (FAILED(result))
        NotifyEvent(EC_ERRORABORT, result, 0);
    else if (result == S_FALSE && at_end())
        m_pin->DeliverEndOfStream();
}

HRESULT WavSource::deliver_next()
{
    IMediaSample* raw = nullptr;
    HRESULT result = m_pin->GetDeliveryBuffer(&raw);
    if (FAILED(result))
        return m_stopping ? S_FALSE : result;
    const com::ComPtr<IMediaSample> sample = com::ComPtr<IMediaSample>::adopt(raw);
    std::uint8_t* data = nullptr;
    sample->GetPointer(&data);
    std::size_t got = 0;
    const std::span<std::uint8_t> buffer(data, static_cast<std::size_t>(sample->GetSize()));
    try {
        got = m_reader->read(buffer);
    } catch (const base::Error&) {
        return E_FAIL;
    }
    // At the end of the data the loop stops, unless trailing silence is enabled.
    if (got == 0 && !m_trailing_silence)
        return S_FALSE;
    if (got == 0) {
        // The silence is a whole buffer of frames: 0x80 is the midpoint of 8-bit unsigned samples,
        // and 0 is silence for 16-bit. It goes on until a stop.
        got = buffer.size() / m_reader->frame_bytes() * m_reader->frame_bytes();
        std::fill_n(data, got, m_reader->bits_per_sample() == 8 ? 0x80 : 0);
    }
    const auto frames = static_cast<std::int64_t>(got / m_reader->frame_bytes());
    // Times come from the frame count, and media times are frame numbers.
    const REFERENCE_TIME start = m_next_frame * UNITS_PER_SECOND / m_reader->sample_rate();
    const REFERENCE_TIME stop = (m_next_frame + frames) * UNITS_PER_SECOND / m_reader->sample_rate();
    const std::int64_t media_start = m_next_frame;
    const std::int64_t media_stop = m_next_frame + frames;
    sample->SetActualDataLength(static_cast<long>(got));
    sample->SetTime(&start, &stop);
    sample->SetMediaTime(&media_start, &media_stop);
    sample->SetSyncPoint(true);
    // A discontinuity is marked on any sample that starts at frame 0, a seek back to 0 included.
    sample->SetDiscontinuity(m_next_frame == 0);
    m_next_frame += frames;
    return m_pin->Deliver(sample.get());
}

}
