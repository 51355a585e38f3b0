#pragma once

// The in-process server of one control library: its classes and module count, and the work of
// its four exported entry points. A library declares its classes once and gets the exports:
//
//     namespace {
//     tuvi::com::Server& server()
//     {
//         static tuvi::com::Server instance({ player_class_registration() });
//         return instance;
//     }
//     }
//     TUVI_COM_SERVER_EXPORTS(server())
//
// The exports behave as an in-process server's do and never throw; a fifth, TuviGetServerClasses,
// lists the classes. DllRegisterServer writes the
// keys of registration.h into the user's registry (tuvi::registry::Registry::user()) with the
// library's absolute path, found from an address inside it; on failure it returns
// SELFREG_E_CLASS with the reason in the thread's error info, and removes what it wrote.
// The exports may be called on any thread; the module count is atomic and the registry keeps
// itself whole.

#include "platform/com/class_factory.h"
#include "platform/com/registration.h"

#include <filesystem>
#include <vector>

namespace tuvi::com {

using DllGetClassObjectFunction = HRESULT (*)(const Guid& clsid, const Guid& iid, void** out);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();
// Lists the classes the library serves, as a type library lists them, for tools that describe a
// library without registering it (tuvi describe, tuvi register's report).
using GetServerClassesFunction = void (*)(const std::vector<ClassRegistration>** classes);
inline constexpr const char* k_server_classes_export = "TuviGetServerClasses";

class Server {
public:
    explicit Server(std::vector<ClassRegistration> classes);

    const std::vector<ClassRegistration>& classes() const { return m_classes; }
    Module& module() { return m_module; }

    // The class object of `clsid`; CLASS_E_CLASSNOTAVAILABLE for a class this server lacks.
    HRESULT get_class_object(const Guid& clsid, const Guid& iid, void** out) noexcept;
    // S_OK when no object lives and no lock is held, S_FALSE otherwise.
    HRESULT can_unload_now() const noexcept;
    HRESULT register_server(const std::filesystem::path& library) noexcept;
    HRESULT unregister_server() noexcept;

private:
    std::vector<ClassRegistration> m_classes;
    Module m_module;
};

// The absolute path of the loaded library that holds `address`; throws tuvi::base::Error when
// the address is in none.
std::filesystem::path library_path_of(const void* address);

// DllRegisterServer's work: registers the server under the path of the library holding `address`.
HRESULT register_server_at(Server& server, const void* address) noexcept;

}

#define TUVI_COM_EXPORT extern "C" __attribute__((visibility("default")))

#define TUVI_COM_SERVER_EXPORTS(server_expression)                                                      \
    namespace {                                                                                          \
    tuvi::com::Server& tuvi_com_exported_server() { return server_expression; }                           \
    }                                                                                                    \
    TUVI_COM_EXPORT tuvi::com::HRESULT DllGetClassObject(                                                \
        const tuvi::com::Guid& clsid, const tuvi::com::Guid& iid, void** out)                            \
    {                                                                                                    \
        return tuvi_com_exported_server().get_class_object(clsid, iid, out);                              \
    }                                                                                                    \
    TUVI_COM_EXPORT tuvi::com::HRESULT DllCanUnloadNow() { return tuvi_com_exported_server().can_unload_now(); } \
    TUVI_COM_EXPORT tuvi::com::HRESULT DllRegisterServer()                                              \
    {                                                                                                    \
        return tuvi::com::register_server_at(tuvi_com_exported_server(),                                  \
            reinterpret_cast<const void*>(&tuvi_com_exported_server));                                   \
    }                                                                                                    \
    TUVI_COM_EXPORT tuvi::com::HRESULT DllUnregisterServer() { return tuvi_com_exported_server().unregister_server(); } \
    TUVI_COM_EXPORT void TuviGetServerClasses(const std::vector<tuvi::com::ClassRegistration>** classes)     \
    {                                                                                                    \
        *classes = &tuvi_com_exported_server().classes();                                                \
    }
