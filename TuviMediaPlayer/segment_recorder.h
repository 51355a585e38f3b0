#pragma once

// SegmentRecorder: records one segment of a lecture into a file, on a worker thread of its own,
// so that playing goes on undisturbed. It opens the media again with a demuxer of its own (through
// the player's one open path, open_media_input), writes the segment (segment_writers.h) into a
// nameless file in the destination folder and names it only once it is whole (SegmentOutput).
// When it is done, on_done runs on the loop that was current when it was made, with the file's
// path or what went wrong.
//
// Made and destroyed on the UI thread. Destroying it before on_done ran cancels the work still to
// do: a file not yet whole never appears, and on_done does not run.

#include "TuviMediaPlayer/recording_files.h"
#include "TuviMediaPlayer/segment_writers.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tuvi::loop {
class Loop;
}

namespace tuvi::mediaplayer {

struct SegmentJob {
    // What open_media_input opens: a path or a URL.
    std::string media;
    RecordKind kind { RecordKind::Sound };
    Segment segment;
    std::filesystem::path folder;
    // The file's name without its extension (segment_file_stem).
    std::string stem;
};

struct SegmentOutcome {
    // The file written; empty when none was.
    std::filesystem::path file;
    // What went wrong, in code page 949; empty on success.
    std::string error;
    // The disk (or the user's quota) had no room for the file.
    bool no_room { false };
};

// The work itself, on the calling thread; makes the folder when it is missing. Throws
// SegmentCancelled when `cancelled` turns true on the way.
SegmentOutcome record_segment(const SegmentJob& job, const std::atomic<bool>& cancelled);

class SegmentRecorder {
public:
    SegmentRecorder(SegmentJob job, std::function<void(const SegmentOutcome&)> on_done);
    ~SegmentRecorder();
    SegmentRecorder(const SegmentRecorder&) = delete;
    SegmentRecorder& operator=(const SegmentRecorder&) = delete;

    const SegmentJob& job() const { return m_job; }

private:
    SegmentJob m_job;
    // Shared with the worker's posted report, which runs only while this recorder lives.
    std::shared_ptr<std::function<void(const SegmentOutcome&)>> m_on_done;
    std::atomic<bool> m_cancelled { false };
    std::thread m_worker;
};

}
