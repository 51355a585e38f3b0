#include "platform/kernel/object_name.h"

#include "platform/base/error.h"

#include <unistd.h>

namespace tuvi::kernel {

namespace {

void check_name(std::string_view name)
{
    if (name.empty())
        throw base::Error("a kernel object needs a name; the name is empty");
    if (name.size() > max_object_name_bytes)
        throw base::Error("the kernel object name is longer than " + std::to_string(max_object_name_bytes)
                          + " bytes: " + std::string(name.substr(0, 40)) + "...");
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        throw base::Error("a kernel object name may not hold '/' or NUL: " + std::string(name));
}

}

std::string shared_memory_name(ObjectKind kind, std::string_view name)
{
    check_name(name);
    const char* kind_part = kind == ObjectKind::FileMapping ? "map" : "mtx";
    return "/tuvi-" + std::to_string(::getuid()) + "-" + kind_part + "-" + std::string(name);
}

}
