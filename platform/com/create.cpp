#include "platform/com/create.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/com/class_factory.h"
#include "platform/com/error_info.h"
#include "platform/com/server.h"
#include "platform/registry/registry.h"

#include <dlfcn.h>
#include <map>
#include <mutex>

namespace tuvi::com {

namespace {

using registry::Hive;
using registry::Registry;

// The libraries loaded for creation, by path. They stay loaded: objects and class objects from
// them may live anywhere in the process.
class LoadedLibraries {
public:
    // The library's handle, or null with dlerror()'s text in `error`.
    void* load(const std::string& path, std::string& error)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_handles.find(path);
        if (found != m_handles.end())
            return found->second;
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = dlerror();
            error = reason ? reason : "unknown reason";
            return nullptr;
        }
        m_handles.emplace(path, handle);
        return handle;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, void*> m_handles;
};

LoadedLibraries& loaded_libraries()
{
    static LoadedLibraries libraries;
    return libraries;
}

HRESULT fail(HRESULT result, const std::string& message)
{
    set_error_info(ErrorInfo { base::utf8_to_utf16(message), u"tuvi", IID_IClassFactory });
    return result;
}

// The default value of a key of HKEY_CLASSES_ROOT, when the key and the value are there.
// What a user does about a class that is not registered.
constexpr const char* k_register_hint = ": register the control library that serves it with \"tuvi register LIB.so\".";

std::optional<std::string> class_value(const std::string& path)
{
    std::optional<registry::Key> key = Registry::user().open_key(Hive::classes_root, path);
    return key ? key->get_string("") : std::nullopt;
}

HRESULT registry_failure(const base::Error& error)
{
    return fail(E_FAIL, "The registry cannot be read: " + error.utf8());
}

HRESULT library_of(const Guid& clsid, std::string& path)
{
    try {
        std::optional<std::string> value = class_value("CLSID\\" + clsid.to_string() + "\\InprocServer32");
        if (!value || value->empty())
            return fail(REGDB_E_CLASSNOTREG, "Class " + clsid.to_string() + " is not registered" + k_register_hint);
        path = *value;
        return S_OK;
    } catch (const base::Error& error) {
        return registry_failure(error);
    }
}

}

HRESULT clsid_from_prog_id(std::string_view prog_id, Guid& clsid)
{
    const std::string name(prog_id);
    if (name.empty() || name.find('\\') != std::string::npos)
        return fail(REGDB_E_CLASSNOTREG, "\"" + name + "\" is not a ProgID.");
    try {
        std::optional<std::string> value = class_value(name + "\\CLSID");
        if (!value)
            return fail(REGDB_E_CLASSNOTREG, "ProgID \"" + name + "\" is not registered" + k_register_hint);
        std::optional<Guid> parsed = Guid::parse(*value);
        if (!parsed)
            return fail(REGDB_E_CLASSNOTREG, "ProgID \"" + name + "\" is registered with a malformed CLSID \"" + *value + "\".");
        clsid = *parsed;
        return S_OK;
    } catch (const base::Error& error) {
        return registry_failure(error);
    }
}

HRESULT create_instance(const Guid& clsid, const Guid& iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    std::string path;
    if (HRESULT found = library_of(clsid, path); FAILED(found))
        return found;
    std::string error;
    void* library = loaded_libraries().load(path, error);
    if (!library)
        return fail(CO_E_DLLNOTFOUND, "Cannot load " + path + ": " + error);
    auto get_class_object = reinterpret_cast<DllGetClassObjectFunction>(dlsym(library, "DllGetClassObject"));
    if (!get_class_object)
        return fail(CO_E_ERRORINDLL, path + " has no DllGetClassObject entry point.");
    void* raw = nullptr;
    HRESULT result = get_class_object(clsid, IID_IClassFactory, &raw);
    if (FAILED(result))
        return fail(result, path + " does not serve class " + clsid.to_string() + " (" + hresult_text(result) + ").");
    ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::adopt(static_cast<IClassFactory*>(raw));
    return factory->CreateInstance(nullptr, iid, out);
}

HRESULT create_instance(std::string_view prog_id, const Guid& iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    Guid clsid;
    if (HRESULT found = clsid_from_prog_id(prog_id, clsid); FAILED(found))
        return found;
    return create_instance(clsid, iid, out);
}

}
