#include "host/server_library.h"

#include "host/verbs.h"
#include "platform/base/text.h"
#include "platform/com/error_info.h"
#include "platform/com/server.h"

#include <dlfcn.h>

namespace tuvi::host {

using com::HRESULT;

std::optional<std::string> call_server_export(const std::filesystem::path& library, const char* export_name)
{
    // The library stays loaded: the process ends soon, and unloading code that registered
    // thread-local state is not worth the risk.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return "cannot load " + library.string() + ": " + dlerror();
    auto entry = reinterpret_cast<HRESULT (*)()>(dlsym(handle, export_name));
    if (!entry)
        return library.string() + " is not a control library: it has no " + export_name + " entry point";
    com::clear_error_info();
    HRESULT result = entry();
    if (com::SUCCEEDED(result))
        return std::nullopt;
    std::string message = std::string(export_name) + " of " + library.string() + " failed with " + com::hresult_text(result);
    if (std::optional<com::ErrorInfo> reason = com::get_error_info())
        message += ": " + base::utf16_to_utf8(reason->description);
    return message;
}

int call_server_exports(std::span<const std::string> libraries, const char* export_name, const char* done_word,
    std::ostream& out, std::ostream& err)
{
    if (libraries.empty()) {
        err << "tuvi: name at least one library, e.g. tuvi " << done_word << " build/lib/TuviBookmark.so\n";
        return k_exit_usage;
    }
    int status = k_exit_ok;
    for (const std::string& name : libraries) {
        std::filesystem::path library = std::filesystem::absolute(name).lexically_normal();
        if (std::optional<std::string> failure = call_server_export(library, export_name)) {
            err << "tuvi: " << *failure << "\n";
            status = k_exit_failed;
        } else {
            out << done_word << " " << library.string() << "\n";
        }
    }
    return status;
}

}
