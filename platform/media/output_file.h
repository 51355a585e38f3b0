#pragma once

// Where a program's written sound goes (velotune's direct mode, the graph's WAV renderer), so
// that a failure or a kill never leaves a half-written or stray file behind, nor replaces what is
// not a regular file:
// - a new path or an existing regular file is written as an unnamed file in the same folder
//   (O_TMPFILE), which commit() names and moves over the path in one step; the file keeps the
//   permissions (and, for root, the owner) of the file it replaces. Where the file system has no
//   unnamed files, a named "OUT.velotune-PID" takes its place and is removed on SIGINT, SIGTERM
//   and SIGHUP (kill -9 can leave that one, on such file systems only);
// - standard output ("-") and an existing path that is not a regular file (/dev/null, a pipe, a
//   terminal) are written in place: the result gathers in an unnamed temporary file (libsndfile
//   needs to seek to finish a header) and commit() copies it there;
// - a folder is refused.
// One thread at a time; failures throw tuvi::base::Error naming the file.

#include <string>

namespace tuvi::media {

class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    // Without commit(): removes what was written, the path stays as it was.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The seekable file to write the result into.
    int fd() const { return m_fd; }
    // Gives the written file its final place.
    void commit();

    const std::string& path() const { return m_path; }
    // How messages name an output path: quoted, or "standard output" for "-".
    static std::string name_for_message(const std::string& path);

private:
    void open_replacement();
    void open_named_replacement();
    void open_stream();
    void replace_path();
    void copy_to_stream();
    [[noreturn]] void fail(const std::string& what) const;

    std::string m_path;
    int m_fd { -1 };
    // The destination written in place, or -1 when the path is replaced.
    int m_stream_fd { -1 };
    // The named stand-in for an unnamed file, when the file system has none.
    std::string m_named;
    bool m_existed { false };
    unsigned m_mode { 0 };
    unsigned m_owner { 0 };
    unsigned m_group { 0 };
};

}
