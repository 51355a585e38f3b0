#include "platform/base/nameless_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tuvi::base {

int open_nameless_file(const std::filesystem::path& folder, int access, mode_t mode)
{
    return ::open(folder.c_str(), access | O_TMPFILE | O_CLOEXEC, mode);
}

bool lacks_nameless_files(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

bool name_nameless_file(int fd, const std::filesystem::path& name)
{
    const std::string handle = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}
