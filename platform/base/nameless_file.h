#pragma once

// A file made without a name in a folder (O_TMPFILE) and named only once it is complete, so that
// nobody ever sees it half-written and a crash or a kill leaves nothing behind. The replace of
// whole files, velotune's output, the recordings and the kernel objects are all made this way.
// Not every file system has nameless files: lacks_nameless_files says when a caller must fall
// back to a named stand-in of its own.

#include <filesystem>
#include <sys/types.h>

namespace tuvi::base {

// The descriptor (opened with `access` | O_TMPFILE | O_CLOEXEC), or -1 with errno set.
int open_nameless_file(const std::filesystem::path& folder, int access, mode_t mode);
// Whether open_nameless_file's errno means that the folder's file system has no nameless files.
bool lacks_nameless_files(int error);
// Gives the nameless file its name; false with errno set (EEXIST when the name is taken: an
// existing file is never replaced).
bool name_nameless_file(int fd, const std::filesystem::path& name);

}
