#pragma once

// The in-process server of a filter library: its factory templates and module count, and the
// work of its exported entry points (the four of every in-process server, and TuviGetFilterTemplates). A library declares its templates once and gets the exports:
//
//     namespace {
//     tuvi::media::FilterServer& server()
//     {
//         static tuvi::media::FilterServer instance({ velotune_template() });
//         return instance;
//     }
//     }
//     TUVI_FILTER_SERVER_EXPORTS(server())
//
// Registering (DllRegisterServer) writes, for every template, the class into HKEY_CLASSES_ROOT
//   CLSID\{clsid}                 = template name
//     InprocServer32              = library path; ThreadingModel = "Both"
// and its setup data, when it has any, into the filter mapper (filter_mapper.h); unregistering
// removes both. A failure returns SELFREG_E_CLASS with the reason in the thread's error info and
// leaves nothing half-written. The exports never throw and may be called on any thread.

#include "platform/com/module.h"
#include "platform/media/filter_setup.h"

#include <filesystem>
#include <vector>

namespace tuvi::media {

// Filter objects may be used from any thread.
inline constexpr const char* k_filter_threading_model = "Both";

class FilterServer {
public:
    explicit FilterServer(std::vector<FactoryTemplate> templates);

    const std::vector<FactoryTemplate>& templates() const { return m_templates; }

    // The class object of `clsid`; CLASS_E_CLASSNOTAVAILABLE for a class the library lacks.
    com::HRESULT get_class_object(const com::Guid& clsid, const com::Guid& iid, void** out) noexcept;
    // S_OK when no object lives and no lock is held, S_FALSE otherwise.
    com::HRESULT can_unload_now() const noexcept;
    // Registers (true) or unregisters (false) every template, the library being at `library`.
    com::HRESULT register_server(const std::filesystem::path& library, bool do_register) noexcept;

private:
    std::vector<FactoryTemplate> m_templates;
    com::Module m_module;
};

// Lists the factory templates of a filter library, for tools that describe it (tuvi register).
using GetFilterTemplatesFunction = void (*)(const std::vector<FactoryTemplate>** templates);
inline constexpr const char* k_filter_templates_export = "TuviGetFilterTemplates";

// DllRegisterServer's and DllUnregisterServer's work for the library holding `address`.
com::HRESULT AMovieDllRegisterServer2(FilterServer& server, const void* address, bool do_register) noexcept;

}

#define TUVI_FILTER_EXPORT extern "C" __attribute__((visibility("default")))

#define TUVI_FILTER_SERVER_EXPORTS(server_expression)                                                    \
    namespace {                                                                                          \
    tuvi::media::FilterServer& tuvi_exported_filter_server() { return server_expression; }               \
    }                                                                                                    \
    TUVI_FILTER_EXPORT tuvi::com::HRESULT DllGetClassObject(                                             \
        const tuvi::com::Guid& clsid, const tuvi::com::Guid& iid, void** out)                            \
    {                                                                                                    \
        return tuvi_exported_filter_server().get_class_object(clsid, iid, out);                          \
    }                                                                                                    \
    TUVI_FILTER_EXPORT tuvi::com::HRESULT DllCanUnloadNow() { return tuvi_exported_filter_server().can_unload_now(); } \
    TUVI_FILTER_EXPORT tuvi::com::HRESULT DllRegisterServer()                                            \
    {                                                                                                    \
        return tuvi::media::AMovieDllRegisterServer2(tuvi_exported_filter_server(),                      \
            reinterpret_cast<const void*>(&tuvi_exported_filter_server), true);                          \
    }                                                                                                    \
    TUVI_FILTER_EXPORT tuvi::com::HRESULT DllUnregisterServer()                                          \
    {                                                                                                    \
        return tuvi::media::AMovieDllRegisterServer2(tuvi_exported_filter_server(),                      \
            reinterpret_cast<const void*>(&tuvi_exported_filter_server), false);                         \
    }                                                                                                    \
    TUVI_FILTER_EXPORT void TuviGetFilterTemplates(const std::vector<tuvi::media::FactoryTemplate>** templates) \
    {                                                                                                    \
        *templates = &tuvi_exported_filter_server().templates();                                         \
    }
