#pragma once

// The WAV-writing renderer: one input pin "Input" that takes 8- or 16-bit PCM audio and writes
// every sample it receives, as it comes, to a WAV file of the connection's format. The file is
// named with SetFileName (IFileSinkFilter) before the graph runs; it is written next to its final
// name and appears under it only at the end of the stream, after which the renderer reports
// EC_COMPLETE. A stop before the end, or a failure, leaves no file behind (a failure reports
// EC_ERRORABORT, and failure() says why). Given a frame limit, the file ends as soon as it holds
// that many frames, and the renderer answers S_FALSE (no more) to the samples that follow.
// Samples arrive on the upstream streaming thread; control calls on the thread that controls the
// graph.

#include "platform/media/base_filter.h"
#include "platform/media/input_pin.h"

#include <memory>
#include <optional>

namespace tuvi::media {

class WavRenderer;
class WavWriter;

inline constexpr Guid CLSID_WavRenderer = guid("{BC15B14E-C28F-4D4D-AC64-9A51F277662B}");

class WavRendererPin final : public BaseInputPin {
public:
    WavRendererPin(WavRenderer* filter, std::recursive_mutex& lock);

    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;

private:
    WavRenderer* m_renderer { nullptr };
};

class WavRenderer final : public BaseFilterWith<IFileSinkFilter> {
public:
    WavRenderer();
    ~WavRenderer() override;

    HRESULT SetFileName(const std::string& file, const MediaType* type) override;

    // Opens the file when leaving the stopped state; E_UNEXPECTED without a file name.
    HRESULT Pause() override;
    HRESULT Stop() override;

    int GetPinCount() override;
    BasePin* GetPin(int n) override;

    // At most this many frames go into the file; set while stopped.
    void set_frame_limit(std::optional<std::int64_t> frames) { m_frame_limit = frames; }

    // Why the file could not be written, after EC_ERRORABORT.
    std::optional<std::string> failure() const;

private:
    friend class WavRendererPin;
    HRESULT write(IMediaSample* sample);
    HRESULT finish();
    HRESULT fail(const std::string& reason);

    std::unique_ptr<WavRendererPin> m_pin;
    std::string m_file;
    // Open from the first pause until the end of the stream or a stop; streaming thread.
    std::unique_ptr<WavWriter> m_writer;
    std::optional<std::int64_t> m_frame_limit;
    // Frames written into the open file.
    std::int64_t m_frames_written { 0 };
    mutable std::mutex m_failure_mutex;
    std::optional<std::string> m_failure;
};

}
