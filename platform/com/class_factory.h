#pragma once

// Class objects: what DllGetClassObject hands out and a container asks for new instances of one
// class. ClassFactory makes them with its class's creation function and counts each in the
// library's Module while it lives. Aggregation is not supported. Caller's thread.

#include "platform/com/com_ptr.h"
#include "platform/com/module.h"
#include "platform/com/object.h"

#include <functional>

namespace tuvi::com {

inline constexpr Guid IID_IClassFactory = guid("{00000001-0000-0000-C000-000000000046}");

class IClassFactory : public IUnknown {
public:
    static constexpr const Guid& iid = IID_IClassFactory;

    // A new instance's interface `iid`. CLASS_E_NOAGGREGATION when `outer` is given; E_NOINTERFACE
    // when the object has no such interface; E_FAIL (error info set) when creation throws.
    virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
    // Keeps the library loaded (true) or lets it go again (false).
    virtual HRESULT LockServer(bool lock) = 0;
};

// Makes one new object, already counted in the module.
using CreateFunction = std::function<ComPtr<IUnknown>(Module& module)>;

// The creation function of a class T made with make<T>().
template <class T>
CreateFunction creator()
{
    return [](Module& module) {
        ComPtr<T> object = make<T>();
        object->count_in(module);
        return ComPtr<IUnknown>(object->unknown());
    };
}

class ClassFactory final : public Object<IClassFactory> {
public:
    // `where` names the class in error info when creation fails.
    ClassFactory(Module& module, CreateFunction create, std::u16string where);

    HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) override;
    HRESULT LockServer(bool lock) override;

private:
    Module& m_module;
    CreateFunction m_create;
    std::u16string m_where;
};

}
