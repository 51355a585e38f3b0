#pragma once

// The WAV file source: one output pin "Output" that streams the PCM data of a WAV file (8- or
// 16-bit, any channel count) in samples of a fixed number of frames, a tenth of a second unless
// told otherwise, time-stamped from the start of the file, and ends with end of stream; or, when
// asked to, goes on with samples of silence until it is stopped, so that filters that hold audio
// back can play it out. A downstream pin that answers S_FALSE (it wants no more) ends the stream. Load
// (IFileSourceFilter) opens the file before the pin connects. While running, a streaming thread
// of its own pushes the samples; Stop ends it, and Seek moves the stream at any time (flushing
// downstream while it runs). Control calls come from the thread that controls the graph.

#include "platform/media/base_filter.h"
#include "platform/media/pcm_output_pin.h"

#include <atomic>
#include <memory>
#include <thread>

namespace tuvi::media {

class WavReader;

inline constexpr Guid CLSID_WavSource = guid("{A010A120-612C-41F7-87ED-09D46BC3F05B}");

class WavSource final : public BaseFilterWith<IFileSourceFilter> {
public:
    WavSource();
    ~WavSource() override;

    // E_FAIL with the reason in the thread's error info when the file cannot be read.
    HRESULT Load(const std::string& file, const MediaType* type) override;

    HRESULT Stop() override;
    HRESULT Run(REFERENCE_TIME start) override;

    int GetPinCount() override;
    BasePin* GetPin(int n) override;

    // Frames per sample; takes effect at the next connection.
    void set_sample_frames(std::size_t frames) { m_sample_frames = frames; }
    // Whether silence follows the data instead of the end of the stream; set while stopped.
    void set_trailing_silence(bool silence) { m_trailing_silence = silence; }
    // Frames in the file.
    std::int64_t frames() const;
    std::size_t sample_frames() const;
    // Makes `frame` the next frame streamed.
    HRESULT Seek(std::int64_t frame);

    // The type of the loaded file; null before Load.
    const MediaType* file_type() const { return m_type.get(); }

private:
    void start_streaming();
    void stop_streaming();
    void stream();
    // One sample from the file; S_FALSE at the end of the data or when downstream wants no more.
    HRESULT deliver_next();
    bool at_end() const { return m_next_frame >= frames() && !m_trailing_silence; }

    std::unique_ptr<PcmOutputPin> m_pin;
    std::unique_ptr<WavReader> m_reader;
    std::unique_ptr<MediaType> m_type;
    std::size_t m_sample_frames { 0 };
    bool m_trailing_silence { false };
    // The next frame to stream; touched by the streaming thread only while it runs.
    std::int64_t m_next_frame { 0 };
    std::thread m_thread;
    std::atomic<bool> m_stopping { false };
};

}
