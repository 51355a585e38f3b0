/*
 * Serves a library's filter classes through its exported entry points and writes or removes their
 * registration. get_class_object finds the first template whose class identifier matches and hands
 * out a FilterClassFactory bound to the shared module count; its CreateInstance runs the
 * template's creation function. register_server walks every template with write_class or
 * remove_class on the user's registry, and when registering fails it runs the removal pass to undo
 * what was written.
 */
#include "platform/media/filter_server.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/com/class_factory.h"
#include "platform/com/error_info.h"
#include "platform/com/guard.h"
#include "platform/com/server.h"
#include "platform/media/base_filter.h"
#include "platform/media/filter_mapper.h"
#include "platform/media/media_errors.h"
#include "platform/registry/registry.h"

namespace tuvi::media {

using com::CLASS_E_CLASSNOTAVAILABLE;
using com::CLASS_E_NOAGGREGATION;
using com::SELFREG_E_CLASS;
using registry::Hive;

namespace {

com::ErrorSource registration_source() { return com::ErrorSource { u"DllRegisterServer", com::IID_IUnknown }; }

std::string class_key(const FactoryTemplate& entry) { return "CLSID\\" + entry.m_ClsID.to_string(); }

// Makes filters with the template's creation function. The base filter does not aggregate, so an
// outer object is refused here.
class FilterClassFactory final : public com::Object<com::IClassFactory> {
public:
    // m_template refers into the server's m_templates, so the factory relies on that vector
    // staying unchanged while factories live.
    FilterClassFactory(com::Module& module, const FactoryTemplate& entry)
        : m_module(module)
        , m_template(entry)
    {
    }

    HRESULT CreateInstance(com::IUnknown* outer, const com::Guid& iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        HRESULT result = S_OK;
        // The creation function gets no outer object, since one was refused above.
        BaseFilter* filter = m_template.m_lpfnNew(nullptr, &result);
        if (!filter)
            return FAILED(result) ? result : E_OUTOFMEMORY;
        // Only a filter that reports success is counted in the module and queried; in either case
        // the creation reference is released, leaving the caller only the reference QueryInterface
        // gave, if any.
        if (SUCCEEDED(result)) {
            filter->count_in(m_module);
            result = filter->NonDelegatingQueryInterface(iid, out);
        }
        filter->Release();
        return result;
    }

    HRESULT LockServer(bool lock) override
    {
        // Locks taken here keep can_unload_now returning S_FALSE until they are matched by
        // unlocks.
        if (lock)
            m_module.lock();
        else
            m_module.unlock();
        return S_OK;
    }

private:
    com::Module& m_module;
    const FactoryTemplate& m_template;
};

void write_class(registry::Registry& registry, const FactoryTemplate& entry, const std::filesystem::path& library)
{
    // The key's default value holds the template name, and InprocServer32's default value holds
    // the library path.
    registry.create_key(Hive::classes_root, class_key(entry)).set_string("", base::utf16_to_utf8(entry.m_Name));
    registry::Key server = registry.create_key(Hive::classes_root, class_key(entry) + "\\InprocServer32");
    server.set_string("", library.string());
    server.set_string("ThreadingModel", k_filter_threading_model);
    // Setup data is optional; a mapper failure is thrown so that register_server handles it like a
    // registry failure.
    if (entry.m_pAMovieSetup_Filter && FAILED(FilterMapper(registry).RegisterFilter(*entry.m_pAMovieSetup_Filter)))
        throw base::Error("the filter mapper cannot record " + base::utf16_to_utf8(entry.m_Name));
}

void remove_class(registry::Registry& registry, const FactoryTemplate& entry)
{
    registry.delete_tree(Hive::classes_root, class_key(entry));
    if (FAILED(FilterMapper(registry).UnregisterFilter(entry.m_ClsID)))
        throw base::Error("the filter mapper cannot forget " + base::utf16_to_utf8(entry.m_Name));
}

}

FilterServer::FilterServer(std::vector<FactoryTemplate> templates)
    : m_templates(std::move(templates))
{
}

HRESULT FilterServer::get_class_object(const com::Guid& clsid, const com::Guid& iid, void** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    for (const FactoryTemplate& entry : m_templates) {
        if (entry.m_ClsID != clsid)
            continue;
        com::ComPtr<FilterClassFactory> factory;
        const HRESULT made = com::guarded(registration_source(), [&] { factory = com::make<FilterClassFactory>(m_module, entry); });
        // Only a failure to make the factory becomes E_OUTOFMEMORY; otherwise the factory's
        // QueryInterface decides, and the ComPtr drops its own reference on return.
        return SUCCEEDED(made) ? factory->QueryInterface(iid, out) : E_OUTOFMEMORY;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT FilterServer::can_unload_now() const noexcept { return m_module.can_unload() ? S_OK : S_FALSE; }

HRESULT FilterServer::register_server(const std::filesystem::path& library, bool do_register) noexcept
{
    const HRESULT result = com::guarded(registration_source(), [&] {
        registry::Registry& registry = registry::Registry::user();
        for (const FactoryTemplate& entry : m_templates) {
            if (do_register)
                write_class(registry, entry, library);
            else
                remove_class(registry, entry);
        }
    });
    if (SUCCEEDED(result))
        return S_OK;
    if (do_register) {
        // The reason is saved before the removal pass, because that pass's own failure could
        // replace it in the thread's error info; the pass's result is ignored and SELFREG_E_CLASS
        // is returned either way.
        std::optional<com::ErrorInfo> reason = com::get_error_info();
        register_server(library, false);
        if (reason)
            com::set_error_info(std::move(*reason));
    }
    return SELFREG_E_CLASS;
}

HRESULT AMovieDllRegisterServer2(FilterServer& server, const void* address, bool do_register) noexcept
{
    std::filesystem::path library;
    // address is a function inside the library, from which library_path_of finds the library's
    // path; a failure there also gives SELFREG_E_CLASS.
    const HRESULT found = com::guarded(registration_source(), [&] { library = com::library_path_of(address); });
    return SUCCEEDED(found) ? server.register_server(library, do_register) : SELFREG_E_CLASS;
}

}
