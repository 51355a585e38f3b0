#pragma once

// Object safety: a browser hosts a control only when the control declares itself safe for
// untrusted callers (scripts) and untrusted data (a page's PARAM values) on the interfaces the
// page will use. ObjectSafety<Dual> declares both options on IDispatch, the dual interface Dual
// and IPersistPropertyBag, and remembers which the container enabled; for Object<...>. The
// object's thread.

#include "platform/com/dispatch.h"
#include "platform/com/property_bag.h"

#include <cstdint>
#include <map>

namespace tuvi::com {

inline constexpr uint32_t INTERFACESAFE_FOR_UNTRUSTED_CALLER = 1;
inline constexpr uint32_t INTERFACESAFE_FOR_UNTRUSTED_DATA = 2;

inline constexpr Guid IID_IObjectSafety = guid("{CB5BDC81-93C1-11CF-8F20-00805F2CD064}");

class IObjectSafety : public IUnknown {
public:
    static constexpr const Guid& iid = IID_IObjectSafety;

    // The options the object supports on `iid` and those enabled; E_NOINTERFACE for an interface
    // the object does not have or does not declare safe.
    virtual HRESULT GetInterfaceSafetyOptions(const Guid& iid, uint32_t& supported, uint32_t& enabled) = 0;
    // Enables (or disables) the options in `mask` as `enabled` says; E_FAIL when asked to enable
    // an option that is not supported, E_NOINTERFACE as above.
    virtual HRESULT SetInterfaceSafetyOptions(const Guid& iid, uint32_t mask, uint32_t enabled) = 0;
};

template <class Dual>
class ObjectSafety : public IObjectSafety {
public:
    using Interface = IObjectSafety;
    static constexpr uint32_t supported_options = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

    HRESULT GetInterfaceSafetyOptions(const Guid& iid, uint32_t& supported, uint32_t& enabled) override
    {
        supported = enabled = 0;
        if (!is_safe(iid))
            return E_NOINTERFACE;
        supported = supported_options;
        enabled = m_enabled[iid];
        return S_OK;
    }

    HRESULT SetInterfaceSafetyOptions(const Guid& iid, uint32_t mask, uint32_t enabled) override
    {
        if (!is_safe(iid))
            return E_NOINTERFACE;
        if (mask & enabled & ~supported_options)
            return E_FAIL;
        uint32_t& options = m_enabled[iid];
        options = (options & ~mask) | (enabled & mask & supported_options);
        return S_OK;
    }

private:
    // One of the three interfaces, and one the object has.
    bool is_safe(const Guid& iid)
    {
        if (iid == IID_IDispatch)
            return has<IDispatch>();
        if (iid == Dual::iid)
            return has<Dual>();
        if (iid == IID_IPersistPropertyBag)
            return has<IPersistPropertyBag>();
        return false;
    }
    template <class I>
    bool has()
    {
        return static_cast<bool>(ComPtr<IObjectSafety>(this).template query<I>());
    }

    std::map<Guid, uint32_t> m_enabled; // by interface
};

}
