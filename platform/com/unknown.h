#pragma once

// The root of every interface: reference counting and asking an object for another of its
// interfaces by IID. Interfaces are abstract classes; each names its identity in a static `iid`
// so that ComPtr<T>::query<U>() and Object<...> can find it. An object is destroyed by its last
// Release, never by delete through an interface.

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <cstdint>

namespace tuvi::com {

inline constexpr Guid IID_IUnknown = guid("{00000000-0000-0000-C000-000000000046}");

class IUnknown {
public:
    static constexpr const Guid& iid = IID_IUnknown;

    // S_OK with *out set to the interface (one reference added), or E_NOINTERFACE with *out null.
    virtual HRESULT QueryInterface(const Guid& iid, void** out) = 0;
    // Both return the new count, for diagnostics only.
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

}
