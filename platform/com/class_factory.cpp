#include "platform/com/class_factory.h"

#include "platform/com/guard.h"

namespace tuvi::com {

ClassFactory::ClassFactory(Module& module, CreateFunction create, std::u16string where)
    : m_module(module)
    , m_create(std::move(create))
    , m_where(std::move(where))
{
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const Guid& iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    ComPtr<IUnknown> object;
    HRESULT result = guarded(ErrorSource { m_where, IID_IClassFactory }, [&] { object = m_create(m_module); });
    if (FAILED(result))
        return E_FAIL;
    return object->QueryInterface(iid, out);
}

HRESULT ClassFactory::LockServer(bool lock)
{
    if (lock)
        m_module.lock();
    else
        m_module.unlock();
    return S_OK;
}

}
