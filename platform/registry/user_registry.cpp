#include "platform/registry/registry.h"

#include "platform/base/error.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace tuvi::registry {

namespace {

// An environment variable that is set to something; the XDG rules also ignore relative paths.
const char* variable(const char* name, bool must_be_absolute = false)
{
    const char* value = std::getenv(name);
    if (!value || !*value || (must_be_absolute && *value != '/'))
        return nullptr;
    return value;
}

std::filesystem::path home_folder()
{
    if (const char* home = variable("HOME"))
        return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && *user->pw_dir)
        return user->pw_dir;
    throw base::Error("cannot find the registry: neither TUVI_REGISTRY nor HOME is set, "
                      "and the user has no home folder");
}

}

std::filesystem::path Registry::default_path()
{
    if (const char* file = variable("TUVI_REGISTRY"))
        return file;
    if (const char* config = variable("XDG_CONFIG_HOME", true))
        return std::filesystem::path(config) / "tuvi" / "registry.db";
    return home_folder() / ".config" / "tuvi" / "registry.db";
}

Registry& Registry::user()
{
    static Registry registry(default_path());
    return registry;
}

}
