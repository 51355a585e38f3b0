#pragma once

// Creating a registered class as a container does: the registry (HKEY_CLASSES_ROOT of
// tuvi::registry::Registry::user(), so $TUVI_REGISTRY) turns a ProgID into a CLSID and the CLSID
// into its library (InprocServer32); the library is loaded once with dlopen and kept loaded for
// the life of the process; its DllGetClassObject gives the class object that makes the instance.
//
// Failures return an HRESULT and leave a description in the thread's error info
// (get_error_info()): REGDB_E_CLASSNOTREG for a ProgID or CLSID that is not registered,
// CO_E_DLLNOTFOUND when the library does not load (the description names it and gives dlerror()),
// CO_E_ERRORINDLL when it has no DllGetClassObject, E_FAIL when the registry cannot be read, or
// the failure of the class object itself. Any thread; the instance then belongs to the caller's.

#include "platform/com/com_ptr.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <string_view>

namespace tuvi::com {

HRESULT clsid_from_prog_id(std::string_view prog_id, Guid& clsid);

HRESULT create_instance(const Guid& clsid, const Guid& iid, void** out);
HRESULT create_instance(std::string_view prog_id, const Guid& iid, void** out);

template <class T>
HRESULT create_instance(const Guid& clsid, ComPtr<T>& object)
{
    void* raw = nullptr;
    HRESULT result = create_instance(clsid, T::iid, &raw);
    object = ComPtr<T>::adopt(static_cast<T*>(raw));
    return result;
}

template <class T>
HRESULT create_instance(std::string_view prog_id, ComPtr<T>& object)
{
    void* raw = nullptr;
    HRESULT result = create_instance(prog_id, T::iid, &raw);
    object = ComPtr<T>::adopt(static_cast<T*>(raw));
    return result;
}

}
