#pragma once

// SegmentRecording: the native player's recording of a segment, as the page's record statements
// drive it. start() notes where the segment begins (the position, in media time); end() closes it
// where it ends, for the reason given, and hands it to a SegmentRecorder, which writes the file on
// its own thread while playing goes on. Every step reports a status text for the transport bar:
// the start, the end and why, the file written, and every refusal or failure.
//
// One segment is open at a time; the files of segments already ended may still be in the making.
// Destroying the recording (the page closes) drops the open segment and cancels the files in the
// making: those not yet whole never appear. UI thread only, with a current loop.

#include "TuviMediaPlayer/recording_files.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tuvi::mediaplayer {

class SegmentRecorder;
struct SegmentOutcome;

// Why a segment ended.
enum class SegmentEnd { Asked, Seek, SpeedChange, LectureEnd, MediaClosed };

class SegmentRecording {
public:
    SegmentRecording();
    ~SegmentRecording();
    SegmentRecording(const SegmentRecording&) = delete;
    SegmentRecording& operator=(const SegmentRecording&) = delete;

    // Where files go; empty for the user's default (recording_folder).
    void set_folder(const std::filesystem::path& folder) { m_folder = folder; }
    const std::filesystem::path& folder() const { return m_folder; }

    // Opens a segment of `media` (what open_media_input takes; empty when no lecture is open) at
    // start_ms, its file named after `key`. Refused, with a status, while a segment is open, with
    // no lecture, or with a key that cannot name a file.
    void start(RecordKind kind, const std::string& key, const std::string& media, int64_t start_ms);
    bool recording() const { return m_open.has_value(); }
    // Ends the open segment at stop_ms and starts writing its file; nothing without one.
    void end(int64_t stop_ms, SegmentEnd reason);
    // Files still in the making.
    size_t writing() const { return m_recorders.size(); }

    // UTF-8.
    std::function<void(const std::string& text)> on_status;

private:
    struct OpenSegment {
        RecordKind kind;
        std::string key;
        std::string media;
        int64_t start_ms;
    };

    void finished(uint64_t id, RecordKind kind, const SegmentOutcome& outcome);
    void status(const std::string& text);

    std::filesystem::path m_folder;
    std::optional<OpenSegment> m_open;
    // By the serial number each got.
    std::map<uint64_t, std::unique_ptr<SegmentRecorder>> m_recorders;
    uint64_t m_last_id { 0 };
};

}
