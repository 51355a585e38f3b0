#pragma once

// A control library as a container meets it: loaded once by path, its exports found by name; and
// the registry values its registration wrote.

#include "platform/registry/registry.h"

#include <dlfcn.h>

#include <optional>
#include <string>

namespace tuvi::test {

struct ControlLibrary {
    explicit ControlLibrary(const char* path)
        : handle(dlopen(path, RTLD_NOW))
    {
    }

    template <class Function>
    Function find(const char* name) const
    {
        return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
    }

    void* handle;
};

// The string value `name` ("" for the default value) of HKEY_CLASSES_ROOT\path in the user's
// registry, when the key and value exist.
inline std::optional<std::string> class_value(const std::string& path, const std::string& name = "")
{
    std::optional<registry::Key> key = registry::Registry::user().open_key(registry::Hive::classes_root, path);
    return key ? key->get_string(name) : std::nullopt;
}

}
