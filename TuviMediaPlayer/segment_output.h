#pragma once

// The file a recorded segment is written into, which shows in its folder only once it is whole:
// FFmpeg's muxer writes and seeks a nameless file (O_TMPFILE) made in the destination folder, and
// publish() gives it a name there at the end. A failure, a cancel or a kill before that leaves
// nothing in the folder. Where the file system has no nameless files, a hidden
// ".segment.recording-PID-N" stands in; it is removed unless published (a kill may leave it, never
// under a final name).
//
// A name already taken is never replaced: publish() takes "STEM (2).EXT", "STEM (3).EXT" and so
// on instead. Owned and used by one recording worker thread.

#include <cstdint>
#include <filesystem>
#include <string>

struct AVIOContext;

namespace tuvi::mediaplayer {

class SegmentOutput {
public:
    // Throws tuvi::base::Error naming the folder when no file can be made in it.
    explicit SegmentOutput(const std::filesystem::path& folder);
    ~SegmentOutput();
    SegmentOutput(const SegmentOutput&) = delete;
    SegmentOutput& operator=(const SegmentOutput&) = delete;

    // What a muxer writes through (its pb); seekable, so a container can finish its header.
    AVIOContext* io() { return m_io; }

    // Flushes the written bytes to the disk and names the file STEM.EXT (or the next free
    // "STEM (N).EXT") in the folder. Returns the path it got. Throws tuvi::base::Error when a write
    // failed or the name cannot be made.
    std::filesystem::path publish(const std::string& stem, const std::string& extension);

    // The errno of the first write that failed, 0 while every write succeeded.
    int write_error() const { return m_write_error; }

private:
    // FFmpeg's callbacks, which call write() and seek().
    friend struct SegmentOutputIo;
    int write(const uint8_t* bytes, int size);
    int64_t seek(int64_t offset, int whence);
    bool link_as(const std::filesystem::path& name) const;
    [[noreturn]] void fail(const std::string& action, int error) const;

    std::filesystem::path m_folder;
    int m_fd { -1 };
    // The hidden stand-in's path, when the file system has no nameless files.
    std::filesystem::path m_hidden;
    AVIOContext* m_io { nullptr };
    int m_write_error { 0 };
};

}
