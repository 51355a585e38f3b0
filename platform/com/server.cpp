#include "platform/com/server.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/com/error_info.h"
#include "platform/com/guard.h"
#include "platform/registry/registry.h"

#include <dlfcn.h>

namespace tuvi::com {

namespace {

ErrorSource registration_source() { return ErrorSource { u"DllRegisterServer", IID_IUnknown }; }

}

Server::Server(std::vector<ClassRegistration> classes)
    : m_classes(std::move(classes))
{
}

HRESULT Server::get_class_object(const Guid& clsid, const Guid& iid, void** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    for (const ClassRegistration& entry : m_classes) {
        if (entry.clsid != clsid)
            continue;
        ComPtr<ClassFactory> factory;
        HRESULT made = guarded(registration_source(), [&] {
            factory = make<ClassFactory>(m_module, entry.create, base::utf8_to_utf16(entry.prog_id));
        });
        return SUCCEEDED(made) ? factory->QueryInterface(iid, out) : E_OUTOFMEMORY;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT Server::can_unload_now() const noexcept { return m_module.can_unload() ? S_OK : S_FALSE; }

HRESULT Server::register_server(const std::filesystem::path& library) noexcept
{
    HRESULT result = guarded(registration_source(), [&] {
        registry::Registry& registry = registry::Registry::user();
        for (const ClassRegistration& entry : m_classes)
            register_class(registry, entry, library);
    });
    if (SUCCEEDED(result))
        return S_OK;
    // Leave nothing half-registered; the error info already says what went wrong.
    std::optional<ErrorInfo> reason = get_error_info();
    unregister_server();
    if (reason)
        set_error_info(std::move(*reason));
    return SELFREG_E_CLASS;
}

HRESULT Server::unregister_server() noexcept
{
    // Each class goes on its own, so that one that cannot be removed leaves no others behind.
    HRESULT result = S_OK;
    for (const ClassRegistration& entry : m_classes) {
        HRESULT removed = guarded(registration_source(),
            [&] { unregister_class(registry::Registry::user(), entry); });
        if (FAILED(removed))
            result = SELFREG_E_CLASS;
    }
    return result;
}

std::filesystem::path library_path_of(const void* address)
{
    Dl_info info {};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        throw base::Error("cannot find which library holds the server's code");
    return std::filesystem::absolute(info.dli_fname).lexically_normal();
}

HRESULT register_server_at(Server& server, const void* address) noexcept
{
    std::filesystem::path library;
    HRESULT found = guarded(registration_source(), [&] { library = library_path_of(address); });
    return SUCCEEDED(found) ? server.register_server(library) : SELFREG_E_CLASS;
}

}
